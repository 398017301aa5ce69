// Window titles. On Windows these travel as WM_GETTEXT and WM_SETTEXT, so a window
// procedure sees them; the default procedure keeps the text.
#include <algorithm>
#include <cstring>

#include "process_title.h"
#include "user_state.h"
#include "window_text.h"
#include "winerror.h"

namespace win32::user {

BOOL StoreWindowText(HWND window, LPCSTR text) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    Window* found = FindWindowLocked(state, window);
    if (found == nullptr) {
        return FALSE;
    }
    // A null text clears the title.
    found->title = text ? text : "";
    // Child windows leave the process title alone; among top-level ones the latest text is passed
    // on.
    if (IsTopLevel(*found)) {
        win32::ShowProcessTitle(found->title);
    }
    return TRUE;
}

int CopyWindowText(HWND window, LPSTR text, int maxCount) {
    if (text == nullptr || maxCount <= 0) {
        return 0;
    }
    auto& state = State();
    std::lock_guard guard(state.lock);
    Window* found = FindWindowLocked(state, window);
    if (found == nullptr) {
        text[0] = '\0';
        return 0;
    }
    // maxCount includes the terminator: a title of 10 characters with maxCount 8 copies 7 and
    // returns 7.
    size_t count = std::min(found->title.size(), static_cast<size_t>(maxCount - 1));
    std::memcpy(text, found->title.data(), count);
    text[count] = '\0';
    return static_cast<int>(count);
}

}  // namespace win32::user

extern "C" int GetWindowTextA(HWND window, LPSTR text, int maxCount) {
    // IsWindow does not set the last error, so it is set here. Its lock is released before the
    // message goes out.
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        if (text != nullptr && maxCount > 0) {
            text[0] = '\0';
        }
        return 0;
    }
    // A negative count would turn into a huge one as a WPARAM, so it becomes 0.
    return static_cast<int>(
        SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(std::max(maxCount, 0)), reinterpret_cast<LPARAM>(text)));
}

extern "C" BOOL SetWindowTextA(HWND window, LPCSTR text) {
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The window procedure decides the result; a zero answer is reported as FALSE.
    return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}
