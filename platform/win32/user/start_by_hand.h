// A program that starts at WinMain here is a link program: a kernel starts it with the
// words of a link. Started by hand with no words, or with a first word that asks for
// help, it says how it is started and what its exit codes mean, and ends.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace win32 {

// Exit codes of a start by hand, beside the program's 0 (quit requested) and 1 (any other end).
inline constexpr int kHelpShownExitCode = 0;
inline constexpr int kNoLinkWordsExitCode = 2;

// The exit code when the start was by hand and the text is written (help on standard
// output, a start without words on standard error); nullopt for a kernel's start.
// invokedAs is the program's path as its caller named it (main's first argument).
std::optional<int> AnswerStartByHand(std::span<char* const> words, std::string_view invokedAs);

}  // namespace win32
