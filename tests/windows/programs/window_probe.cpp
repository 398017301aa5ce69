// window_probe [close]: waits up to 20 s for the window of class "mprepIcon",
// prints its title and whether it is minimised, asks it to restore and prints
// that again; with "close", then closes it as a user does.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);  // lines end as the tests read them
    HWND window = nullptr;
    for (int waited = 0; window == nullptr && waited < 2000; ++waited) {
        window = FindWindowA("mprepIcon", nullptr);
        if (window == nullptr) Sleep(10);
    }
    if (window == nullptr) {
        std::printf("no window\n");
        return 1;
    }
    char title[256] = "";
    GetWindowTextA(window, title, sizeof title);
    std::printf("title %s\n", title);
    std::printf("minimised %d\n", IsIconic(window) ? 1 : 0);
    SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    std::printf("after restore minimised %d\n", IsIconic(window) ? 1 : 0);
    if (argc > 1 && std::strcmp(argv[1], "close") == 0) {
        PostMessageA(window, WM_CLOSE, 0, 0);
        std::printf("closed\n");
    }
    return 0;
}
