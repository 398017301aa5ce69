#include "host_files.h"

#include <filesystem>

#include "win32_host.h"

namespace sas::provider {

std::optional<std::string> HostPathOf(const std::string& windowsPath) {
    return win32::HostPathOf(windowsPath);
}

bool IsHostDirectory(const std::string& hostPath) {
    return std::filesystem::is_directory(hostPath);
}

bool IsHostFile(const std::string& hostPath) {
    return std::filesystem::is_regular_file(hostPath);
}

std::string HostFileName(const std::string& hostPath) {
    return std::filesystem::path(hostPath).filename().string();
}

}  // namespace sas::provider
