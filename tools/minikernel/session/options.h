// The minikernel's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "language/expression.h"
#include "printers/result_format.h"

namespace minikernel {

struct Action {
    enum class Kind { Evaluate, SendPacket, SendMessage };
    Kind kind;
    std::string text;                  // the expression or packet as given
    std::optional<Expression> packet;  // read at once, for SendPacket
    int message = 0;                   // for SendMessage
};

struct Options {
    std::vector<Action> actions;
    Format format = Format::Input;
    // --output-dir: each call's answer in a file of its own there.
    std::optional<std::string> outputDir;
    bool trace = false;
    std::string linkProtocol;          // empty: the link library's default
    std::vector<std::string> command;  // PROGRAM [ARG...]
};

struct ParsedOptions {
    std::optional<Options> options;
    std::string error;  // a usage error, when options is empty
    bool help = false;
};

ParsedOptions ParseOptions(int argc, char** argv, const CodePage& codePage);

// The number given with --code-page, which the reading of the other options
// needs first; 0 when there is none; nullopt when it is no number.
std::optional<unsigned> CodePageOption(int argc, char** argv);

extern const char* const usageText;
// The one line that follows a usage error.
extern const char* const shortUsageText;

}  // namespace minikernel
