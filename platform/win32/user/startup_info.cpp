#include "startup_info.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "winuser.h"

namespace win32 {
namespace {

constexpr std::array<std::pair<std::string_view, int>, 12> kShowCommandNames{{
    {"SW_HIDE", SW_HIDE},
    {"SW_SHOWNORMAL", SW_SHOWNORMAL},
    {"SW_SHOWMINIMIZED", SW_SHOWMINIMIZED},
    {"SW_SHOWMAXIMIZED", SW_SHOWMAXIMIZED},
    {"SW_SHOWNOACTIVATE", SW_SHOWNOACTIVATE},
    {"SW_SHOW", SW_SHOW},
    {"SW_MINIMIZE", SW_MINIMIZE},
    {"SW_SHOWMINNOACTIVE", SW_SHOWMINNOACTIVE},
    {"SW_SHOWNA", SW_SHOWNA},
    {"SW_RESTORE", SW_RESTORE},
    {"SW_SHOWDEFAULT", SW_SHOWDEFAULT},
    {"SW_FORCEMINIMIZE", SW_FORCEMINIMIZE},
}};

}  // namespace

std::optional<int> ShowCommandNamed(std::string_view value) {
    for (const auto& [name, command] : kShowCommandNames) {
        if (value == name) {
            return command;
        }
    }
    int number = -1;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error == std::errc{} && end == value.data() + value.size() && number >= SW_HIDE && number <= SW_FORCEMINIMIZE) {
        return number;
    }
    return std::nullopt;
}

int StartupShowCommand() {
    const char* value = std::getenv(kShowWindowSetting);
    if (value == nullptr) {
        return SW_SHOWDEFAULT;
    }
    std::optional<int> command = ShowCommandNamed(value);
    if (!command) {
        std::fprintf(stderr,
                     "%s=%s is not a show command (a number 0 to 11 or a name such as SW_HIDE); "
                     "starting with SW_SHOWDEFAULT\n",
                     kShowWindowSetting, value);
    }
    unsetenv(kShowWindowSetting);
    return command.value_or(SW_SHOWDEFAULT);
}

}  // namespace win32
