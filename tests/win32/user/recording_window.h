// A window class whose procedure records every message and can be told what to answer.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "winuser.h"

namespace recording {

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Received&) const = default;
};

inline std::vector<Received> received;
// Messages answered without default handling, and what they answer.
inline std::map<UINT, LRESULT> answers;

inline LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    received.push_back({window, message, wParam, lParam});
    if (auto answer = answers.find(message); answer != answers.end()) {
        return answer->second;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

inline std::vector<UINT> MessagesTo(HWND window) {
    std::vector<UINT> messages;
    for (const Received& r : received) {
        if (r.window == window) {
            messages.push_back(r.message);
        }
    }
    return messages;
}

// Registers a class of that name once per process.
inline void RegisterClassNamed(const char* name) {
    WNDCLASSA windowClass{};
    if (GetClassInfoA(nullptr, name, &windowClass)) {
        return;
    }
    windowClass.lpfnWndProc = Procedure;
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass);
}

inline HWND CreateRecordingWindow(const char* title = "recorder", DWORD style = WS_OVERLAPPEDWINDOW,
                                  HWND parent = nullptr) {
    RegisterClassNamed("recorder");
    return CreateWindowExA(0, "recorder", title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           parent, nullptr, nullptr, nullptr);
}

// Starts each test with nothing recorded and no special answers.
inline void Reset() {
    received.clear();
    answers.clear();
}

}  // namespace recording
