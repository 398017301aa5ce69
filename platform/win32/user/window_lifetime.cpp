// Creating and destroying windows, and what a window keeps.
#include <algorithm>
#include <vector>

#include "close_signals.h"
#include "user_state.h"
#include "winerror.h"

using namespace win32::user;

namespace {

size_t CountTopLevelLocked(const UserState& state) {
    return static_cast<size_t>(std::count_if(state.windows.begin(), state.windows.end(),
                                             [](const auto& entry) { return IsTopLevel(entry.second); }));
}

// Takes a window out of the table along with the messages still queued for it.
void ForgetWindow(HWND window) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    auto found = state.windows.find(window);
    if (found == state.windows.end()) {
        return;
    }
    // Read before the erase, which ends the life of the entry.
    bool topLevel = IsTopLevel(found->second);
    // The queue belongs to the creating thread, and messages for its other windows must stay.
    std::erase_if(found->second.queue->messages, [&](const MSG& msg) { return msg.hwnd == window; });
    state.windows.erase(found);
    // Child windows do not keep the watch going; it ends with the last top-level window.
    if (topLevel && CountTopLevelLocked(state) == 0) {
        StopWatchingCloseSignals();
    }
}

}  // namespace

extern "C" HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                                int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    HWND handle = nullptr;
    {
        auto& state = State();
        std::lock_guard guard(state.lock);
        auto windowClass = FindClassLocked(state, className, instance);
        if (!windowClass) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        if (parent != nullptr && FindWindowLocked(state, parent) == nullptr) {
            return nullptr;
        }
        // Handles are numbers, never addresses, so a stale one can be recognised.
        state.lastHandle += 4;
        // The counter starts at 0, so the first handle is 4 and the next 8.
        handle = reinterpret_cast<HWND>(state.lastHandle);
        Window window;
        window.windowClass = windowClass;
        // The window starts hidden whatever was asked, so that ShowWindow below sees a change and
        // sends WM_SHOWWINDOW.
        window.style = style & ~static_cast<DWORD>(WS_VISIBLE);
        window.exStyle = exStyle;
        window.parent = parent;
        window.instance = instance;
        window.queue = CurrentThreadQueue();
        state.windows.emplace(handle, std::move(window));
        // Counted after the insertion, so 1 means this is the first top-level window.
        if (parent == nullptr && CountTopLevelLocked(state) == 1) {
            WatchCloseSignals();
        }
    }

    // The fields follow CREATESTRUCTA's own order, with height before width and y before x. The
    // style here still carries WS_VISIBLE.
    CREATESTRUCTA creation{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                           windowName, className, exStyle};
    LPARAM creationParameter = reinterpret_cast<LPARAM>(&creation);
    // A refusal at this stage skips WM_DESTROY, as WM_CREATE has not been sent yet; a refused
    // WM_CREATE takes the full DestroyWindow path.
    if (!SendMessageA(handle, WM_NCCREATE, 0, creationParameter)) {
        SendMessageA(handle, WM_NCDESTROY, 0, 0);
        ForgetWindow(handle);
        return nullptr;
    }
    if (SendMessageA(handle, WM_CREATE, 0, creationParameter) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if (style & WS_VISIBLE) {
        ShowWindow(handle, (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW);
    }
    return handle;
}

extern "C" BOOL DestroyWindow(HWND window) {
    std::vector<HWND> children;
    {
        auto& state = State();
        std::lock_guard guard(state.lock);
        Window* found = FindWindowLocked(state, window);
        // A procedure that destroys its window again from WM_DESTROY gets TRUE here, which stops
        // the recursion; a stale handle gets FALSE.
        if (found == nullptr || found->destroying) {
            return found != nullptr;
        }
        found->destroying = true;
        found->style &= ~static_cast<DWORD>(WS_VISIBLE);
        // Collected first and destroyed later, because DestroyWindow takes the lock itself and
        // changes this map. Grandchildren are reached by recursion.
        for (const auto& [handle, other] : state.windows) {
            if (other.parent == window) {
                children.push_back(handle);
            }
        }
    }
    // The parent hears WM_DESTROY before its children do and WM_NCDESTROY after them; it stays in
    // the table until then, so its procedure can still use the handle.
    SendMessageA(window, WM_DESTROY, 0, 0);
    for (HWND child : children) {
        DestroyWindow(child);
    }
    SendMessageA(window, WM_NCDESTROY, 0, 0);
    ForgetWindow(window);
    return TRUE;
}

extern "C" BOOL IsWindow(HWND window) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    // A window in the midst of destruction still counts, until ForgetWindow removes it.
    return state.windows.contains(window);
}

extern "C" LONG GetWindowLongA(HWND window, int index) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    Window* found = FindWindowLocked(state, window);
    if (found == nullptr) {
        return 0;
    }
    switch (index) {
        case GWL_STYLE: return static_cast<LONG>(found->style);
        case GWL_EXSTYLE: return static_cast<LONG>(found->exStyle);
        default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
}
