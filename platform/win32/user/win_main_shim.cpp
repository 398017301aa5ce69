// The process start a Windows program gets from its runtime: main hands WinMain the
// module, the command line without the program's name, and the show command.
#include <span>
#include <string>

#include "command_line.h"
#include "libloaderapi.h"
#include "process_title.h"
#include "startup_info.h"
#include "winuser.h"

int main(int argumentCount, char** arguments) {
    std::span<char* const> words;
    if (argumentCount > 1) {
        words = std::span(arguments + 1, static_cast<size_t>(argumentCount - 1));
    }
    std::string commandLine = win32::CommandLineOf(words);
    int showCommand = win32::StartupShowCommand();
    win32::RecordProcessArguments(argumentCount, arguments);
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), showCommand);
}
