#include "status_window.h"

#include <string>

#include "libloaderapi.h"
#include "link_state.h"

namespace {

constexpr const char* statusWindowClass = "mprepIcon";

}  // namespace

std::string_view ProgramBaseName(std::string_view fileName) {
    if (size_t backslash = fileName.rfind('\\'); backslash != std::string_view::npos) {
        fileName.remove_prefix(backslash + 1);
    }
    if (size_t dot = fileName.rfind('.'); dot != std::string_view::npos) {
        fileName = fileName.substr(0, dot);
    }
    return fileName;
}

HWND CreateStatusWindow(HINSTANCE instance) {
    HMODULE linkLibrary = GetModuleHandleA("ml32i3");
    char fileName[MAX_PATH] = "";
    GetModuleFileNameA(instance, fileName, sizeof fileName);
    std::string title(ProgramBaseName(fileName));

    WNDCLASSA windowClass{};
    windowClass.style = 0;
    windowClass.lpfnWndProc = StatusWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = linkLibrary ? LoadIconA(linkLibrary, "MLIcon") : LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = statusWindowClass;
    // A failed registration shows as a window that cannot be created.
    RegisterClassA(&windowClass);

    statusWindow =
        CreateWindowExA(0, statusWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_MINIMIZE, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (statusWindow == nullptr) {
        return nullptr;
    }
    ShowWindow(statusWindow, SW_MINIMIZE);
    UpdateWindow(statusWindow);
    return statusWindow;
}

LRESULT CALLBACK StatusWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            quitRequested = 1;
            abortPending = 1;
            return DefWindowProcA(window, message, wParam, lParam);
        case WM_QUERYOPEN:
            // Stays minimised.
            return 0;
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}
