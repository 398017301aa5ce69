// The program's only window: minimised, titled with the program's name, never restored;
// closing it asks the program to quit.
#pragma once

#include <string_view>

// The real SDK needs windows.h before winuser.h.
#include "windows.h"
#include "winuser.h"

// Registers the class "mprepIcon" and creates and minimises the window; records its handle
// in statusWindow whether or not there is one.
HWND CreateStatusWindow(HINSTANCE instance);

LRESULT CALLBACK StatusWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The program's name in its file name: after the last backslash, before the last dot.
std::string_view ProgramBaseName(std::string_view fileName);
