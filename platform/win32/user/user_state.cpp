/*
 * Holds the one process-wide table of windows and classes, hands each thread its own message
 * queue, and resolves handles under the shared lock.
 */
#include "user_state.h"

#include "winerror.h"

namespace win32::user {

UserState& State() {
    static UserState state;
    return state;
}

std::shared_ptr<MessageQueue> CurrentThreadQueue() {
    thread_local auto queue = std::make_shared<MessageQueue>();
    return queue;
}

Window* FindWindowLocked(UserState& state, HWND window) {
    auto found = state.windows.find(window);
    if (found == state.windows.end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return &found->second;
}

// The procedure is copied out and called after the guard is gone; the lock is not recursive.
WNDPROC ProcedureOf(HWND window) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    Window* found = FindWindowLocked(state, window);
    return found ? found->windowClass->attributes.lpfnWndProc : nullptr;
}

bool IsTopLevel(const Window& window) {
    return window.parent == nullptr;
}

}  // namespace win32::user
