// Host entries named by Windows names: case-insensitive, an exact host name first.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "windows_path.h"

namespace win32::files {

// Whether every byte of the name is text in the ANSI code page.
bool IsTextInCodePage(std::string_view ansiName);

// A host entry's name upper-cased as Windows compares names: in UTF-16, by
// Unicode letters. A name that is no text in the code page keeps its bytes
// apart, so that it matches no name a caller gives.
std::u16string FoldedName(std::string_view ansiName);

// A name a caller gives, read as Windows reads it (what is no text in the code
// page becomes U+FFFD), then upper-cased.
std::u16string FoldedRequestedName(std::string_view ansiName);

// The name of the entry of hostFolder called name: the exact host name when there is
// one, else the single entry whose name matches ignoring case.
std::optional<std::string> EntryIgnoringCase(const std::string& hostFolder, std::string_view name);

// The host folder behind a full path's drive, when the drive is mapped to a folder that exists.
std::optional<std::string> DriveFolder(const FullPath& full);

// Walks components [0, count) from the drive's folder; each must exist.
std::optional<std::string> HostPathOfComponents(const FullPath& full, std::size_t count);

}  // namespace win32::files
