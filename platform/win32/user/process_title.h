// A window's title is what a person sees of it; headless, the process title shows it
// (the thread name and the argument area that ps and top read).
#pragma once

#include <string_view>

namespace win32 {

// Called by the process start with main's arguments, once it no longer needs them: their
// storage becomes the room for the title.
void RecordProcessArguments(int argumentCount, char** arguments);

// Shows the title, cut to the room there is: 15 bytes of thread name, the argument area.
void ShowProcessTitle(std::string_view title);

}  // namespace win32
