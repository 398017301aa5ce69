#include "process_title.h"

#include <sys/prctl.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

namespace win32 {
namespace {

std::span<char> argumentArea;

}  // namespace

void RecordProcessArguments(int argumentCount, char** arguments) {
    if (argumentCount <= 0 || arguments == nullptr || arguments[0] == nullptr) {
        return;
    }
    // Only the run of arguments that lie end to end is one area the kernel reports.
    char* begin = arguments[0];
    char* end = begin + std::strlen(begin) + 1;
    for (int i = 1; i < argumentCount && arguments[i] == end; ++i) {
        end += std::strlen(arguments[i]) + 1;
    }
    argumentArea = {begin, end};
}

void ShowProcessTitle(std::string_view title) {
    title = title.substr(0, title.find('\0'));
    std::string threadName(title.substr(0, 15));
    prctl(PR_SET_NAME, threadName.c_str(), 0, 0, 0);
    if (argumentArea.empty()) {
        return;
    }
    size_t count = std::min(title.size(), argumentArea.size() - 1);
    std::memcpy(argumentArea.data(), title.data(), count);
    std::fill(argumentArea.begin() + static_cast<std::ptrdiff_t>(count), argumentArea.end(), '\0');
}

}  // namespace win32
