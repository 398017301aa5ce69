// How a launcher asks for a show command here: the environment setting
// STARTUPINFO_SHOWWINDOW plays the part of STARTUPINFO's wShowWindow. It holds a show
// command as a number (0 to 11) or by name (SW_HIDE, SW_SHOWMINIMIZED, ...); without it a
// program starts with SW_SHOWDEFAULT, as one does on Windows when its launcher says nothing.
#pragma once

#include <optional>
#include <string_view>

namespace win32 {

inline constexpr const char* kShowWindowSetting = "STARTUPINFO_SHOWWINDOW";

// The show command a setting's value names, if it names one.
std::optional<int> ShowCommandNamed(std::string_view value);

// The process's show command. The setting is taken out of the environment: the start-up
// information belongs to this process, not to those it starts.
int StartupShowCommand();

}  // namespace win32
