// Window classes: registration and inquiry.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "user_state.h"
#include "winerror.h"

namespace win32::user {
namespace {

// Only A to Z are folded, by adding 32 ('A' 65 becomes 97), so the match does not depend on the
// locale and other bytes must be identical.
bool SameClassName(std::string_view a, std::string_view b) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The name must be a readable text here; both callers rule out null and integer resource ids
// first.
std::shared_ptr<const WindowClass> FindExactLocked(const UserState& state, LPCSTR name, HINSTANCE instance) {
    for (const auto& windowClass : state.classes) {
        if (windowClass->attributes.hInstance == instance && SameClassName(windowClass->name, name)) {
            return windowClass;
        }
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<const WindowClass> FindClassLocked(const UserState& state, LPCSTR name, HINSTANCE instance) {
    // A class named by atom instead of text counts as not found, since an integer must not be read
    // as a string.
    if (name == nullptr || IS_INTRESOURCE(name)) {
        return nullptr;
    }
    if (auto own = FindExactLocked(state, name, instance)) {
        return own;
    }
    return FindExactLocked(state, name, nullptr);
}

}  // namespace win32::user

using namespace win32::user;

extern "C" ATOM RegisterClassA(const WNDCLASSA* windowClass) {
    // The order of the tests matters: the class name is read only after it is known to be neither
    // null nor an integer.
    if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr || windowClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(windowClass->lpszClassName) || *windowClass->lpszClassName == '\0' ||
        windowClass->cbClsExtra < 0 || windowClass->cbWndExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& state = State();
    std::lock_guard guard(state.lock);
    // Only the same instance clashes. FindExactLocked, unlike FindClassLocked, keeps a class
    // registered without an instance from blocking one that has an instance.
    if (FindExactLocked(state, windowClass->lpszClassName, windowClass->hInstance)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto registered = std::make_shared<WindowClass>();
    registered->name = windowClass->lpszClassName;
    registered->attributes = *windowClass;
    // The struct copy still points at the caller's text. Pointing it at the stored name, inside an
    // object that stays put, lets the caller free its own.
    registered->attributes.lpszClassName = registered->name.c_str();
    if (windowClass->lpszMenuName != nullptr && !IS_INTRESOURCE(windowClass->lpszMenuName)) {
        registered->menuName = windowClass->lpszMenuName;
        registered->attributes.lpszMenuName = registered->menuName.c_str();
    }
    // Counts up before use, so the first class gets 0xC001.
    registered->atom = ++state.lastAtom;
    state.classes.push_back(registered);
    return registered->atom;
}

extern "C" BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* windowClass) {
    if (windowClass == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto& state = State();
    std::lock_guard guard(state.lock);
    auto found = FindClassLocked(state, className, instance);
    if (!found) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    *windowClass = found->attributes;
    return TRUE;
}

extern "C" int GetClassNameA(HWND window, LPSTR className, int maxCount) {
    if (className == nullptr || maxCount <= 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    auto& state = State();
    std::lock_guard guard(state.lock);
    Window* found = FindWindowLocked(state, window);
    if (found == nullptr) {
        return 0;
    }
    const std::string& name = found->windowClass->name;
    // One place is kept for the terminator: "Editor" with maxCount 4 gives "Edi" and returns 3.
    size_t count = std::min(name.size(), static_cast<size_t>(maxCount - 1));
    std::memcpy(className, name.data(), count);
    className[count] = '\0';
    return static_cast<int>(count);
}
