#include "start_by_hand.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace win32 {
namespace {

bool AsksForHelp(std::string_view word) {
    return word == "--help" || word == "-help" || word == "-h" || word == "/?";
}

// The stand-in kernel is built beside the program, so it is named as the program was.
std::string UsageText(std::string_view program) {
    const size_t slash = program.rfind('/');
    const std::string name(program.substr(slash + 1));
    const std::string kernel = std::string(program.substr(0, slash + 1)) + "minikernel";
    std::string text = name + " is started by a kernel: the kernel gives it the words of a link\n";
    text += "(-linkmode connect -linkprotocol LocalSocket -linkname <socket>), then calls\n";
    text += "the functions it installs. From a shell, let the stand-in kernel start it\n";
    text += "and type the calls, or give each with -e:\n\n";
    text += "    " + kernel + " -- " + std::string(program) + "\n\n";
    text += "More: " + kernel + " --help.\n";
    text += "Exit status: 0 after a quit request (the kernel's terminate message, or\n";
    text += "SIGTERM, SIGINT, SIGHUP) and after --help; 1 after any other end; 2 when\n";
    text += "started without the words of a link.\n";
    return text;
}

// A caller may start a program without even its name.
std::string ProgramPath(std::string_view invokedAs) {
    if (!invokedAs.empty()) {
        return std::string(invokedAs);
    }
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    path.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return path;
}

}  // namespace

std::optional<int> AnswerStartByHand(std::span<char* const> words, std::string_view invokedAs) {
    const bool help = !words.empty() && AsksForHelp(words.front());
    if (!words.empty() && !help) {
        return std::nullopt;
    }
    std::fputs(UsageText(ProgramPath(invokedAs)).c_str(), help ? stdout : stderr);
    return help ? kHelpShownExitCode : kNoLinkWordsExitCode;
}

}  // namespace win32
