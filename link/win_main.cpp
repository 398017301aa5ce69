// The process entry: the status window first, then the link's words, COM, and the run.
#include <cstring>

#include "link_state.h"
#include "mathlink.h"
#include "objbase.h"
#include "run_link.h"
#include "status_window.h"

namespace {

constexpr int maxArgumentWords = 32;
constexpr size_t wordBufferSize = 512;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    char* arguments[maxArgumentWords];
    char wordBuffer[wordBufferSize];
    char** argumentsEnd = arguments + maxArgumentWords;
    char* writePosition = wordBuffer;
    char noWords[] = "";

    programInstance = instance;
    if (showCommand == SW_HIDE) {
        return 1;
    }
    if (CreateStatusWindow(instance) == nullptr) {
        return 1;
    }
    // The words never take more room than the line they come from plus one NUL, so a line
    // that fits the buffer keeps the splitting inside it. A longer one is refused whole:
    // cut words could name another link.
    if (commandLine == nullptr || std::strlen(commandLine) >= wordBufferSize) {
        commandLine = noWords;
    }
    MLScanString(arguments, &argumentsEnd, &commandLine, &writePosition);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    int result = RunLink(arguments, argumentsEnd);
    CoUninitialize();
    return result;
}
