// For other stand-ins only, never for the program: how Windows paths name host files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace win32 {

// The host path of the existing entry that a Windows path (ANSI code page text) names,
// found as the file functions find it: drive map, current directory, names matched
// without regard to case. nullopt when nothing is there, the drive is not mapped, or
// the path is UNC.
std::optional<std::string> HostPathOf(std::string_view windowsPath);

// The Windows form of a host path through the drive map: /home/me is Z:\home\me
// unless another drive's folder holds it.
std::string WindowsPathOf(std::string_view hostPath);

}  // namespace win32
