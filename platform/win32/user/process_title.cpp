#include "process_title.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

namespace win32 {
namespace {

std::span<char> argumentArea;
std::string programName;

}  // namespace

void RecordProcessArguments(int argumentCount, char** arguments) {
    if (argumentCount <= 0 || arguments == nullptr || arguments[0] == nullptr) {
        return;
    }
    // The name goes first in every title, so that pidof, which matches the first word of
    // the command line, still finds the program once its arguments are overwritten.
    const std::string_view invoked = arguments[0];
    programName = invoked.substr(invoked.rfind('/') + 1);
    // Only the run of arguments that lie end to end is one area the kernel reports.
    char* begin = arguments[0];
    char* end = begin + std::strlen(begin) + 1;
    for (int i = 1; i < argumentCount && arguments[i] == end; ++i) {
        end += std::strlen(arguments[i]) + 1;
    }
    argumentArea = {begin, end};
}

void ShowProcessTitle(std::string_view title) {
    if (argumentArea.empty()) {
        return;
    }
    const std::string shown = programName + ": " + std::string(title.substr(0, title.find('\0')));
    // The last byte stays NUL: the kernel then reports the area and nothing past it.
    const size_t count = std::min(shown.size(), argumentArea.size() - 1);
    std::memcpy(argumentArea.data(), shown.data(), count);
    std::fill(argumentArea.begin() + static_cast<std::ptrdiff_t>(count), argumentArea.end(), '\0');
}

}  // namespace win32
