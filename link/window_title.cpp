#include "window_title.h"

#include <cstring>
#include <memory>
#include <new>

#include "winuser.h"

namespace {

constexpr int titleSize = 64;
// Leaves room for "(", ")" and the NUL, so a title that is already long
// keeps its parentheses.
constexpr int titleReadLimit = titleSize - 2;
constexpr int titleNameEnd = titleSize - 3;

}  // namespace

int AddLinkNameToTitle(HWND window, MLINK link) {
    char title[titleSize] = {};
    int length = GetWindowTextA(window, title, titleReadLimit);
    if (length < 0) {
        length = 0;
    }
    if (length > titleNameEnd) {
        length = titleNameEnd;
    }
    const char* name = MLName(link);
    if (name == nullptr) {
        name = "";
    }
    const std::size_t nameSize = std::strlen(name) + 1;
    std::unique_ptr<char[]> nameCopy(new (std::nothrow) char[nameSize]);
    if (!nameCopy) {
        return 0;
    }
    std::memcpy(nameCopy.get(), name, nameSize);

    title[length] = '(';
    std::strncpy(title + length + 1, nameCopy.get(), static_cast<std::size_t>(titleNameEnd - length));
    title[titleNameEnd + 1] = '\0';
    std::strcat(title, ")");
    nameCopy.reset();
    SetWindowTextA(window, title);
    return 1;
}
