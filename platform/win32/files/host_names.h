// Host entries named by Windows names: case-insensitive, an exact host name first.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "windows_path.h"

namespace win32::files {

// A name upper-cased as Windows compares names: in UTF-16, by Unicode letters.
std::u16string FoldedName(std::string_view ansiName);

// The name of the entry of hostFolder called name: the exact host name when there is
// one, else the single entry whose name matches ignoring case.
std::optional<std::string> EntryIgnoringCase(const std::string& hostFolder, std::string_view name);

// The host folder behind a full path's drive, when the drive is mapped to a folder that exists.
std::optional<std::string> DriveFolder(const FullPath& full);

// Walks components [0, count) from the drive's folder; each must exist.
std::optional<std::string> HostPathOfComponents(const FullPath& full, std::size_t count);

}  // namespace win32::files
