// The process start a Windows program gets from its runtime: main hands WinMain the
// module, the command line without the program's name, and the show command.
#include <span>
#include <string>

#include "libloaderapi.h"
#include "process_title.h"
#include "start_by_hand.h"
#include "startup_info.h"
#include "windows_command_line.h"
#include "winuser.h"

int main(int argumentCount, char** arguments) {
    std::span<char* const> words;
    if (argumentCount > 1) {
        words = std::span(arguments + 1, static_cast<size_t>(argumentCount - 1));
    }
    // Before the window and the link: a person who started it by hand is told how to start it.
    if (const auto exitCode = win32::AnswerStartByHand(words, argumentCount > 0 ? arguments[0] : "")) {
        return *exitCode;
    }
    std::string commandLine = win32::CommandLineOf(words);
    int showCommand = win32::StartupShowCommand();
    win32::RecordProcessArguments(argumentCount, arguments);
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), showCommand);
}
