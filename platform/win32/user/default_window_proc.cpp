// What a window does with a message its own procedure leaves to the system.
#include "window_text.h"
#include "winuser.h"

using namespace win32::user;

extern "C" LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE: {
            const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            return StoreWindowText(window, creation ? creation->lpszName : nullptr);
        }
        case WM_SETTEXT: return StoreWindowText(window, reinterpret_cast<LPCSTR>(lParam));
        case WM_GETTEXT: return CopyWindowText(window, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
        case WM_CLOSE: DestroyWindow(window); return 0;
        case WM_QUERYOPEN: return TRUE;
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
                case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
                case SC_CLOSE: SendMessageA(window, WM_CLOSE, 0, 0); break;
            }
            return 0;
        default: return 0;
    }
}
