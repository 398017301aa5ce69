/*
 * Turns an argument vector of option and value pairs into link options, or into an error code with
 * a text about what was wrong. The loop checks each pair as it comes; what depends on several
 * options is checked after it, so their order is free. Values are stored as they are read, so a
 * failed parse can leave some already changed.
 */
#include "link_options.h"

#include <strings.h>

#include "mathlink.h"

namespace ml {
namespace {

// Neither pointer may be null, so the parser tests argv entries before comparing them.
bool same_word(const char* a, const char* b) {
    return strcasecmp(a, b) == 0;
}

bool parse_mode(const char* word, Mode& mode) {
    if (same_word(word, "listen"))
        mode = Mode::Listen;
    else if (same_word(word, "connect"))
        mode = Mode::Connect;
    else if (same_word(word, "launch"))
        mode = Mode::Launch;
    else
        return false;
    return true;
}

bool parse_protocol(const char* word, Protocol& protocol) {
    if (same_word(word, "LocalSocket"))
        protocol = Protocol::LocalSocket;
    else if (same_word(word, "TCPIP"))
        protocol = Protocol::TCPIP;
    else
        return false;
    return true;
}

}  // namespace

// Gives a spelling that parse_protocol accepts, so the word can be read back.
const char* protocol_word(Protocol protocol) {
    return protocol == Protocol::TCPIP ? "TCPIP" : "LocalSocket";
}

bool parse_link_options(int argc, char** argv, LinkOptions& options, OptionsError& error) {
    bool have_mode = false;
    int i = 0;
    // A first word without a leading dash is passed over: "prog -linkmode listen" starts at 1,
    // "-linkmode listen" at 0.
    if (argc > 0 && argv[0] && argv[0][0] != '-') i = 1;
    for (; i < argc; ++i) {
        const char* word = argv[i];
        if (!word) {
            error = {MLEARGV, "link option " + std::to_string(i) + " is missing"};
            return false;
        }
        bool known = same_word(word, "-linkmode") || same_word(word, "-linkprotocol") || same_word(word, "-linkname");
        if (!known) {
            error = {MLEARGV,
                     std::string("unknown link option \"") + word + "\" (known: -linkmode, -linkprotocol, -linkname)"};
            return false;
        }
        if (i + 1 >= argc || !argv[i + 1]) {
            error = {MLEARGV, std::string("link option ") + word + " needs a value"};
            return false;
        }
        // The value is taken whatever it looks like: "-linkname -linkmode" sets the name to
        // "-linkmode". A repeated option replaces the earlier value.
        const char* value = argv[++i];
        if (same_word(word, "-linkmode")) {
            if (!parse_mode(value, options.mode)) {
                error = {MLEMODE, std::string("unknown link mode \"") + value + "\" (known: listen, connect, launch)"};
                return false;
            }
            have_mode = true;
        } else if (same_word(word, "-linkprotocol")) {
            if (!parse_protocol(value, options.protocol)) {
                error = {MLEPROTOCOL,
                         std::string("unknown link protocol \"") + value + "\" (known: LocalSocket, TCPIP)"};
                return false;
            }
        } else {
            options.name = value;
        }
    }
    // The flag tells a mode given here from one that options held before the call.
    if (!have_mode) {
        error = {MLEARGV, "no -linkmode given (listen, connect or launch)"};
        return false;
    }
    // Only a listener may go without a name.
    if (options.mode != Mode::Listen && (!options.name || options.name->empty())) {
        error = {MLEARGV, std::string("link mode ") + (options.mode == Mode::Connect ? "connect" : "launch") +
                              " needs -linkname"};
        return false;
    }
    return true;
}

}  // namespace ml
