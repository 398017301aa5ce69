// The default handling of a window's text, shared by the default window procedure.
#ifndef VELDRIN_WIN32_WINDOW_TEXT_H
#define VELDRIN_WIN32_WINDOW_TEXT_H

#include "winuser.h"

namespace win32::user {

BOOL StoreWindowText(HWND window, LPCSTR text);
int CopyWindowText(HWND window, LPSTR text, int maxCount);

}  // namespace win32::user

#endif
