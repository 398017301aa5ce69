// The default handling of a window's text, shared by the default window procedure.
#pragma once

#include "winuser.h"

namespace win32::user {

BOOL StoreWindowText(HWND window, LPCSTR text);
int CopyWindowText(HWND window, LPSTR text, int maxCount);

}  // namespace win32::user
