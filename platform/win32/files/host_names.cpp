#include "host_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "drive_map.h"
#include "unicode_case.h"
#include "winnls.h"

namespace win32::files {
namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

bool IsDirectory(const std::string& hostPath) {
    struct stat info;
    return stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& hostPath) {
    struct stat info;
    return lstat(hostPath.c_str(), &info) == 0;
}

std::string Joined(const std::string& folder, std::string_view name) {
    return folder + "/" + std::string(name);
}

// The name in UTF-16; empty when it is no text in the code page and `strict`.
std::u16string WideName(std::string_view ansiName, bool strict) {
    std::u16string wide(ansiName.size(), u'\0');
    const int length = ansiName.empty() ? 0
                                        : MultiByteToWideChar(CP_ACP, strict ? MB_ERR_INVALID_CHARS : 0,
                                                              ansiName.data(), static_cast<int>(ansiName.size()),
                                                              wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(length));
    return wide;
}

std::u16string UpperCased(std::u16string wide) {
    for (char16_t& unit : wide) {
        if (unit < 0xD800 || unit > 0xDFFF) unit = static_cast<char16_t>(nls::UpperCaseOf(unit));
    }
    return wide;
}

}  // namespace

bool IsTextInCodePage(std::string_view ansiName) {
    return ansiName.empty() || !WideName(ansiName, true).empty();
}

std::u16string FoldedRequestedName(std::string_view ansiName) {
    return UpperCased(WideName(ansiName, false));
}

std::u16string FoldedName(std::string_view ansiName) {
    std::u16string wide = WideName(ansiName, true);
    if (wide.empty() && !ansiName.empty()) {
        wide.resize(ansiName.size());
        // Not text in this code page: fold ASCII letters, keep every other byte distinct.
        for (std::size_t i = 0; i < ansiName.size(); ++i) {
            const auto byte = static_cast<unsigned char>(ansiName[i]);
            wide[i] =
                byte < 0x80 ? static_cast<char16_t>(nls::UpperCaseOf(byte)) : static_cast<char16_t>(0xDC00 | byte);
        }
        return wide;
    }
    return UpperCased(std::move(wide));
}

std::optional<std::string> EntryIgnoringCase(const std::string& hostFolder, std::string_view name) {
    if (name.empty()) return std::nullopt;
    // Windows reads a name in the code page before it looks: bytes that are no
    // text there never name a host entry by themselves.
    if (IsTextInCodePage(name) && Exists(Joined(hostFolder, name))) return std::string(name);
    const std::unique_ptr<DIR, DirCloser> dir(opendir(hostFolder.empty() ? "/" : hostFolder.c_str()));
    if (!dir) return std::nullopt;
    const std::u16string wanted = FoldedRequestedName(name);
    std::optional<std::string> found;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view entryName = entry->d_name;
        if (entryName == "." || entryName == "..") continue;
        if (FoldedName(entryName) != wanted) continue;
        if (found) return std::nullopt;  // several differ only in case: none is meant
        found = std::string(entryName);
    }
    return found;
}

std::optional<std::string> DriveFolder(const FullPath& full) {
    if (full.kind != FullPath::Kind::Drive) return std::nullopt;
    const std::optional<std::string> folder = CurrentDriveMap()->FolderOf(full.DriveLetter());
    if (!folder || !IsDirectory(folder->empty() ? "/" : *folder)) return std::nullopt;
    return folder;
}

std::optional<std::string> HostPathOfComponents(const FullPath& full, std::size_t count) {
    std::optional<std::string> host = DriveFolder(full);
    for (std::size_t i = 0; host && i < count; ++i) {
        if (i > 0 && !IsDirectory(*host)) return std::nullopt;
        const auto entry = EntryIgnoringCase(*host, full.components[i]);
        if (!entry) return std::nullopt;
        *host = Joined(*host, *entry);
    }
    return host;
}

}  // namespace win32::files
