// Between Windows paths and host paths, for other stand-ins.
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "drive_map.h"
#include "host_names.h"
#include "win32_host.h"
#include "windows_path.h"

namespace win32 {

std::optional<std::string> HostPathOf(std::string_view windowsPath) {
    const auto full = files::ResolveFullPath(windowsPath);
    if (!full) return std::nullopt;
    auto host = files::HostPathOfComponents(*full, full->components.size());
    if (host && host->empty()) return "/";
    return host;
}

std::string WindowsPathOf(std::string_view hostPath) {
    std::filesystem::path path(hostPath);
    if (path.is_relative()) {
        char buffer[PATH_MAX];
        path = std::filesystem::path(getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/") / path;
    }
    std::string normal = path.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    const auto drives = files::CurrentDriveMap();
    const std::optional<char> drive = drives->DriveHolding(normal == "/" ? "" : normal);
    // Outside every drive: the form Wine gives such paths, which names no drive.
    std::string windows = drive ? std::string{*drive, ':'} : std::string("\\\\?\\unix");
    std::string rest = drive ? normal.substr(drives->FolderOf(*drive)->size()) : normal;
    for (char& c : rest) {
        if (c == '/') c = '\\';
    }
    windows += rest.empty() ? "\\" : rest;
    return windows;
}

}  // namespace win32
