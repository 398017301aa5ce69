// Posting, peeking and dispatching: each thread has its own queue of posted messages;
// sent messages go straight to the window procedure.
#include <time.h>

#include <algorithm>
#include <vector>

#include "close_signals.h"
#include "user_state.h"
#include "winerror.h"

using namespace win32::user;

namespace {

DWORD MillisecondsSinceBoot() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<DWORD>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

void PostCloseToTopLevelWindows() {
    std::vector<HWND> topLevel;
    {
        auto& state = State();
        std::lock_guard guard(state.lock);
        for (const auto& [handle, window] : state.windows) {
            if (IsTopLevel(window)) {
                topLevel.push_back(handle);
            }
        }
    }
    for (HWND window : topLevel) {
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
}

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
    // (HWND)-1 asks for the messages posted to the thread itself.
    bool windowMatches =
        window == nullptr || msg.hwnd == window || (window == reinterpret_cast<HWND>(-1) && msg.hwnd == nullptr);
    bool inRange = (filterMin == 0 && filterMax == 0) || (msg.message >= filterMin && msg.message <= filterMax);
    return windowMatches && inRange;
}

}  // namespace

extern "C" LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC procedure = ProcedureOf(window);
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

extern "C" BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{window, message, wParam, lParam, MillisecondsSinceBoot(), {0, 0}};
    auto& state = State();
    std::lock_guard guard(state.lock);
    if (window == nullptr) {
        CurrentThreadQueue()->messages.push_back(msg);
        return TRUE;
    }
    Window* found = FindWindowLocked(state, window);
    if (found == nullptr) {
        return FALSE;
    }
    found->queue->messages.push_back(msg);
    return TRUE;
}

extern "C" BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
    if (msg == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (TakeCloseRequest()) {
        PostCloseToTopLevelWindows();
    }
    auto& state = State();
    std::lock_guard guard(state.lock);
    auto& messages = CurrentThreadQueue()->messages;
    auto found = std::find_if(messages.begin(), messages.end(),
                              [&](const MSG& queued) { return Matches(queued, window, filterMin, filterMax); });
    if (found == messages.end()) {
        return FALSE;
    }
    *msg = *found;
    if (removeMessage & PM_REMOVE) {
        messages.erase(found);
    }
    return TRUE;
}

// Only key messages translate into character messages, and no keyboard reaches a
// headless window.
extern "C" BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

extern "C" LRESULT DispatchMessageA(const MSG* msg) {
    if (msg == nullptr || msg->hwnd == nullptr) {
        return 0;
    }
    WNDPROC procedure = ProcedureOf(msg->hwnd);
    return procedure ? procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}
