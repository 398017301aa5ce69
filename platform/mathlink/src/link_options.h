// The link words of a command line: -linkmode, -linkprotocol, -linkname.
#pragma once

#include <optional>
#include <string>

namespace ml {

enum class Mode { Listen, Connect, Launch };
enum class Protocol { LocalSocket, TCPIP };

struct LinkOptions {
    Mode mode = Mode::Listen;
    Protocol protocol = Protocol::LocalSocket;
    std::optional<std::string> name;
};

struct OptionsError {
    long code;
    std::string text;
};

// Parses the words. A first word that is no option is the program's own name and
// is skipped; every other word must be a link option with its value.
bool parse_link_options(int argc, char** argv, LinkOptions& options, OptionsError& error);

const char* protocol_word(Protocol protocol);

}  // namespace ml
