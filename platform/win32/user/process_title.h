// A window's title is what a person sees of it; headless, the process title shows it,
// set as setproctitle does: "<program>: <title>" in the argument area that ps reads.
// The thread name (/proc/<pid>/comm, what top, pgrep and killall match) stays the
// program's own.
#pragma once

#include <string_view>

namespace win32 {

// Called by the process start with main's arguments, once it no longer needs them: their
// storage becomes the room for the title.
void RecordProcessArguments(int argumentCount, char** arguments);

// Shows the title, cut to the room of the argument area.
void ShowProcessTitle(std::string_view title);

}  // namespace win32
