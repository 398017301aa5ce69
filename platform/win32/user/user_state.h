// What the windowing stand-in knows: registered classes, live windows, the threads' queues.
// One lock guards it all; window procedures are always called with the lock released,
// because they call back into the stand-in.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "winuser.h"

namespace win32::user {

struct MessageQueue {
    std::deque<MSG> messages;
};

struct WindowClass {
    std::string name;
    std::string menuName;  // storage behind attributes.lpszMenuName when it is a text
    WNDCLASSA attributes{};
    ATOM atom = 0;
};

struct Window {
    std::shared_ptr<const WindowClass> windowClass;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;
    HINSTANCE instance = nullptr;
    std::shared_ptr<MessageQueue> queue;  // of the thread that created the window
    bool destroying = false;
};

struct UserState {
    std::mutex lock;
    std::vector<std::shared_ptr<const WindowClass>> classes;
    std::map<HWND, Window> windows;
    uintptr_t lastHandle = 0;
    ATOM lastAtom = 0xC000;  // where Windows starts the atoms of registered classes
};

UserState& State();
std::shared_ptr<MessageQueue> CurrentThreadQueue();

// With the lock held: the window, or nullptr (and the last error set) for a stale handle.
Window* FindWindowLocked(UserState& state, HWND window);

// With the lock held: the class of that name registered for the instance, or else one
// registered without an instance; class names ignore letter case, as on Windows.
std::shared_ptr<const WindowClass> FindClassLocked(const UserState& state, LPCSTR name, HINSTANCE instance);

// The window procedure of a live window, looked up under the lock.
WNDPROC ProcedureOf(HWND window);

bool IsTopLevel(const Window& window);

}  // namespace win32::user
