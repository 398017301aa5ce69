// Which host folder each drive letter names: Z: is / unless VELDRIN_DRIVES says otherwise.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace win32::files {

class DriveMap {
  public:
    // "C=/srv/sasdata;D=/mnt/x": letters in either case, absolute host folders.
    // Z=/ holds unless the setting maps Z itself; malformed entries are reported and skipped.
    static DriveMap FromSetting(std::string_view setting, std::string* complaints = nullptr);

    // The folder, without a trailing slash ("" for the host's root), or nullopt.
    std::optional<std::string> FolderOf(char driveLetter) const;

    // The drive whose folder holds this absolute, normal host path, the deepest first.
    std::optional<char> DriveHolding(std::string_view hostPath) const;

  private:
    std::array<std::optional<std::string>, 26> folders_;
};

// The process's map, read from VELDRIN_DRIVES at first use.
std::shared_ptr<const DriveMap> CurrentDriveMap();

}  // namespace win32::files
