// The command line a Windows program receives: its argument words joined with the quoting
// that CommandLineToArgvW and the C runtime undo, so each word comes back as it was.
#pragma once

#include <span>
#include <string>

namespace win32 {

std::string CommandLineOf(std::span<char* const> words);

}  // namespace win32
