// Windows path syntax: the forms a path takes and the full path it resolves to.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "windef.h"

namespace win32::files {

// In the ANSI code page: both slashes separate, but never a trail byte of a double-byte
// character (0x5C ends many of them).
bool IsSeparator(char c);
std::size_t NextCharacter(std::string_view text, std::size_t position);
bool EndsWithSeparator(std::string_view text);
std::vector<std::string_view> Components(std::string_view text);

struct FullPath {
    enum class Kind { Drive, Unc, Device };
    Kind kind = Kind::Drive;
    // "C:" (the letter as written), "\\server\share", or a device path kept as written.
    std::string root;
    std::vector<std::string> components;
    bool trailingSeparator = false;

    char DriveLetter() const { return root[0]; }
    std::string Text() const;
};

// As GetFullPathNameA resolves it, against the process's current directory.
// nullopt for an empty path.
std::optional<FullPath> ResolveFullPath(std::string_view path);

// The process's current directory through the drive map.
FullPath CurrentDirectory();

}  // namespace win32::files
