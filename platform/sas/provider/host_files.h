// The host's files as the provider reaches them: the stand-in maps Windows
// paths onto Linux ones (host_files.cpp); on Windows a Windows path is the
// host's own and the Win32 file functions read it (windows/).
#pragma once

#include <optional>
#include <string>

namespace sas::provider {

// The host path of a Windows path in the ANSI code page; none when it names no host file.
std::optional<std::string> HostPathOf(const std::string& windowsPath);
bool IsHostDirectory(const std::string& hostPath);
bool IsHostFile(const std::string& hostPath);
// The last component, as messages name the file.
std::string HostFileName(const std::string& hostPath);

}  // namespace sas::provider
