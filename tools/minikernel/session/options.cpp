/*
 * Turns the command line into a ParsedOptions in one pass from left to right. Words before -- are
 * options, and -e, -p and -m go into one list of actions in the order given; words after it become
 * the program's command. CodePageOption scans the same words separately, because ParseOptions
 * already needs a code page to read the packet of a -p. A failed parse comes back with error set
 * and no options.
 */
#include "session/options.h"

#include <string_view>

#include "language/ascii_case.h"
#include "language/reader.h"
#include "mathlink.h"
#include "session/link_writer.h"

namespace minikernel {

// The examples pass through two levels of quoting: four backslashes here print as two, which is
// what a string in an expression needs for one.
const char* const usageText =
    "usage: minikernel [OPTIONS] -- PROGRAM [ARG...]\n"
    "Installs PROGRAM over a launched link, evaluates expressions and prints their results.\n"
    "  -e EXPR          evaluate EXPR (standard input, line by line, when no -e is given)\n"
    "  -p PACKET        send PACKET to the program as it stands and print the answer\n"
    "  -m MESSAGE       send terminate, interrupt or abort right after the next packet\n"
    "  --format FORMAT  input (default), json, csv or none; also --format=FORMAT\n"
    "  --output-dir DIR each call's answer in its own file DIR/<data set>.<m|json|csv>\n"
    "  --linkprotocol P LocalSocket (default) or TCPIP, the link to PROGRAM\n"
    "  --code-page N    read and print texts in code page N, PROGRAM's (default: the locale's)\n"
    "  --trace          show every packet and message exchanged on standard error\n"
    "  -h, --help       show this text\n"
    "Results go to standard output, messages to standard error. Quit[] or Ctrl-D ends a\n"
    "session; Ctrl-C during a call asks the program to abort, a second to end, a third kills it.\n"
    "\n"
    "Examples (paths are Windows paths: Z: is the host's /, backslashes doubled in a string):\n"
    "  minikernel -e 'Veldrin[\"Z:\\\\data\\\\cars.sas7bdat\"]' -- build/veldrin\n"
    "  minikernel --format=csv -e 'Veldrin[\"Z:\\\\data\\\\cars.sas7bdat\"]' -- build/veldrin > cars.csv\n"
    "  minikernel --format json -- build/veldrin < calls.txt > answers.jsonl\n"
    "  minikernel -- build/veldrin      (a session: In[1]:= Veldrin::usage)\n"
    "\n"
    "Exit status:\n"
    "  0  every input was evaluated and every call answered\n"
    "  1  the program could not start, its link broke, or an input did not read\n"
    "  2  wrong usage\n"
    "  3  every input was evaluated, but at least one call answered $Failed\n"
    "  A session ended by Ctrl-C ends as Ctrl-C ends a program (a shell shows 130).\n";

const char* const shortUsageText =
    "usage: minikernel [OPTIONS] -- PROGRAM [ARG...]; minikernel --help lists the options\n";

namespace {

// A word before -- that is no option: most often an expression without its -e,
// or the program without the -- before it.
std::string MisplacedWord(std::string_view word) {
    const std::string quoted = "'" + std::string(word) + "'";
    // A bracket or :: marks an expression, so Veldrin::usage gets the advice about -e; 2+2 has
    // neither and gets the advice about --.
    if (word.find('[') != std::string_view::npos || word.find("::") != std::string_view::npos) {
        return quoted + " is no option: an expression is given with -e, as in minikernel -e " + quoted + " -- PROGRAM";
    }
    return quoted + " is no option: the program goes after --, as in minikernel -- " + std::string(word);
}

std::optional<int> ParseMessage(std::string_view name) {
    if (name == "terminate") return MLTerminateMessage;
    if (name == "interrupt") return MLInterruptMessage;
    if (name == "abort") return MLAbortMessage;
    return std::nullopt;
}

}  // namespace

// Written here, not with CLI11 (libcli11-dev): CLI11 takes a word that begins with -
// as an option, never as the value of the one before it (negative numbers aside), so
// -e '-x' would fail; and it keeps each option's values apart, so the one order of -e,
// -p and -m would have to be pieced back from its parse order.
ParsedOptions ParseOptions(int argc, char** argv, const CodePage& codePage) {
    // parsed.options stays empty until the last step, so each early return hands back an error or
    // help without half-filled options.
    ParsedOptions parsed;
    Options options;
    int at = 1;
    // Moves at onto the option's value, and the loop's own ++at then steps past it. The next word
    // is taken whatever it looks like, even --. With no word left it sets the error and returns
    // nullptr, on which the callers return at once.
    auto valueOf = [&](std::string_view option) -> const char* {
        if (at + 1 >= argc) {
            parsed.error = std::string(option) + " needs a value";
            return nullptr;
        }
        return argv[++at];
    };
    for (; at < argc; ++at) {
        std::string_view word = argv[at];
        // --format=csv is --format csv.
        std::optional<std::string_view> attached;
        // Only words with two dashes are split, at the first =: --output-dir=a=b gives
        // --output-dir and a=b.
        if (word.starts_with("--") && word.find('=') != std::string_view::npos) {
            attached = word.substr(word.find('=') + 1);
            word = word.substr(0, word.find('='));
        }
        // Tested before the separator below, so that --=x is an unknown option and does not pass
        // for --. The error shows argv[at], since word has lost its value.
        if (attached && word != "--format" && word != "--output-dir") {
            parsed.error = "unknown option " + std::string(argv[at]);
            return parsed;
        }
        if (word == "--") {
            ++at;
            break;
        }
        // Help ends the parse at once: later words are not looked at, but an error in an earlier
        // one has already returned.
        if (word == "-h" || word == "--help") {
            parsed.help = true;
            return parsed;
        }
        if (word == "--trace") {
            options.trace = true;
        } else if (word == "-e") {
            const char* value = valueOf(word);
            if (value == nullptr) return parsed;
            options.actions.push_back({Action::Kind::Evaluate, value, std::nullopt, 0});
        } else if (word == "-p") {
            const char* value = valueOf(word);
            if (value == nullptr) return parsed;
            // A packet is read and checked here, unlike the text of -e, so a bad one is a usage
            // error. A read that yields neither expression nor error is reported as no packet.
            ReadResult read = ReadExpression(value, codePage);
            if (!read.expression) {
                parsed.error = "-p " + std::string(value) + ": " + (read.error.empty() ? "no packet" : read.error);
                return parsed;
            }
            const std::string problem = UnsendablePart(*read.expression);
            if (!problem.empty()) {
                parsed.error = "-p " + std::string(value) + ": " + problem;
                return parsed;
            }
            options.actions.push_back({Action::Kind::SendPacket, value, std::move(read.expression), 0});
        } else if (word == "-m") {
            const char* value = valueOf(word);
            if (value == nullptr) return parsed;
            const std::optional<int> message = ParseMessage(value);
            if (!message) {
                parsed.error = "-m " + std::string(value) + ": the message is terminate, interrupt or abort";
                return parsed;
            }
            options.actions.push_back({Action::Kind::SendMessage, value, std::nullopt, *message});
        } else if (word == "--linkprotocol") {
            const char* value = valueOf(word);
            if (value == nullptr) return parsed;
            options.linkProtocol = value;
        } else if (word == "--code-page") {
            // The value is only stepped over, or its absence reported; left in place, the number
            // would be taken for a misplaced word.
            if (valueOf(word) == nullptr) return parsed;  // taken by CodePageOption
        } else if (word == "--format") {
            // attached runs to the end of its argv word, so data() is a terminated string. An
            // empty one still counts as the value: --format= does not reach for the next word.
            const char* value = attached ? attached->data() : valueOf(word);
            if (value == nullptr) return parsed;
            const std::optional<Format> format = ParseFormat(AsciiLowered(value));
            if (!format) {
                parsed.error = "--format " + std::string(value) + ": the format is input, json, csv or none";
                return parsed;
            }
            options.format = *format;
        } else if (word == "--output-dir") {
            const char* value = attached ? attached->data() : valueOf(word);
            if (value == nullptr) return parsed;
            if (*value == '\0') {
                parsed.error = "--output-dir needs a folder";
                return parsed;
            }
            options.outputDir = value;
        } else if (!word.starts_with('-') || word == "-") {
            parsed.error = MisplacedWord(word);
            return parsed;
        } else {
            parsed.error = "unknown option " + std::string(word);
            return parsed;
        }
    }
    // Without a -- the loop above has used up argv, so command stays empty and the test for a
    // PROGRAM below fails.
    for (; at < argc; ++at) {
        options.command.emplace_back(argv[at]);
    }
    // Checked after the loop because the two options may come in either order.
    if (options.outputDir && options.format == Format::None) {
        parsed.error = "--output-dir writes answers in a format: input, json or csv, not none";
        return parsed;
    }
    if (options.command.empty()) {
        parsed.error = "no PROGRAM given after --";
        return parsed;
    }
    parsed.options = std::move(options);
    return parsed;
}

// A --code-page that is the last word gives 0 here, and ParseOptions reports the missing value.
// The scan ends at --, so that an option of the program with the same name is left alone. The
// first match decides.
std::optional<unsigned> CodePageOption(int argc, char** argv) {
    for (int at = 1; at + 1 < argc; ++at) {
        const std::string_view word = argv[at];
        if (word == "--") break;
        if (word != "--code-page") continue;
        const std::string_view value = argv[at + 1];
        unsigned number = 0;
        for (const char c : value) {
            // Testing number before it grows keeps it from wrapping: it is at most 65535 here, so
            // the next step gives at most 655359. 70000 gets through the loop and is refused after
            // it.
            if (c < '0' || c > '9' || number > 65535) return std::nullopt;
            number = number * 10 + static_cast<unsigned>(c - '0');
        }
        // Zero is refused because 0 is the answer for no option.
        if (value.empty() || number == 0 || number > 65535) return std::nullopt;
        return number;
    }
    return 0;
}

}  // namespace minikernel
