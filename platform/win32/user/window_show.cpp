// Show state: visible or hidden, minimised, maximised or normal.
#include <optional>

#include "user_state.h"
#include "winerror.h"

using namespace win32::user;

namespace {

// Returns a copy, so the caller can send messages without the lock; an empty result means the last
// error has been set.
std::optional<DWORD> StyleOf(HWND window) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    Window* found = FindWindowLocked(state, window);
    return found ? std::optional(found->style) : std::nullopt;
}

void SetStyle(HWND window, DWORD style) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    if (Window* found = FindWindowLocked(state, window)) {
        found->style = style;
    }
}

// A minimised window opens only when its procedure agrees.
DWORD Opened(HWND window, DWORD style, DWORD sizing) {
    constexpr DWORD kSizingBits = WS_MINIMIZE | WS_MAXIMIZE;
    // When the procedure refuses, the style comes back unchanged; ShowWindow still adds
    // WS_VISIBLE, so the window is shown minimised.
    if ((style & WS_MINIMIZE) && SendMessageA(window, WM_QUERYOPEN, 0, 0) == 0) {
        return style;
    }
    // sizing is 0 for normal or WS_MAXIMIZE; clearing both bits first keeps the two states from
    // being set together.
    return (style & ~kSizingBits) | sizing;
}

}  // namespace

extern "C" BOOL ShowWindow(HWND window, int command) {
    std::optional<DWORD> before = StyleOf(window);
    if (!before) {
        return FALSE;
    }
    DWORD style = *before;
    switch (command) {
        // The minimise and maximise bits survive hiding.
        case SW_HIDE: style &= ~static_cast<DWORD>(WS_VISIBLE); break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
        case SW_FORCEMINIMIZE: style = (style & ~static_cast<DWORD>(WS_MAXIMIZE)) | WS_MINIMIZE | WS_VISIBLE; break;
        case SW_SHOWNORMAL:
        case SW_SHOWNOACTIVATE:
        case SW_RESTORE:
        case SW_SHOWDEFAULT: style = Opened(window, style, 0) | WS_VISIBLE; break;
        case SW_SHOWMAXIMIZED: style = Opened(window, style, WS_MAXIMIZE) | WS_VISIBLE; break;
        case SW_SHOW:
        case SW_SHOWNA: style |= WS_VISIBLE; break;
        // Leaves before anything is stored or sent.
        default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
    // Stored before WM_SHOWWINDOW goes out, so a procedure that asks for the style sees the new
    // one.
    SetStyle(window, style);
    bool wasVisible = (*before & WS_VISIBLE) != 0;
    bool visible = (style & WS_VISIBLE) != 0;
    if (visible != wasVisible) {
        SendMessageA(window, WM_SHOWWINDOW, visible, 0);
    }
    // The result tells whether the window was visible before, not whether the call worked.
    return wasVisible;
}

// Headless there is nothing to paint; what remains is the check of the handle.
extern "C" BOOL UpdateWindow(HWND window) {
    return StyleOf(window).has_value();
}

extern "C" BOOL IsIconic(HWND window) {
    std::optional<DWORD> style = StyleOf(window);
    // A hidden window can be iconic too.
    return style && (*style & WS_MINIMIZE) != 0;
}
