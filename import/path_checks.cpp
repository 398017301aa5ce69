#include "path_checks.h"

#include <cstring>
#include <string_view>

#include <shlwapi.h>
#include <windows.h>

namespace {

constexpr std::string_view dataSetExtension = ".sas7bdat";

// The root of a full path as GetVolumeInformationA takes it: "C:\".
std::string VolumeRootOf(const char* fullPath) {
    if (fullPath[0] != '\0' && fullPath[1] == ':') {
        return std::string(fullPath, 2) + '\\';
    }
    return fullPath;
}

// On a volume that does not store names in Unicode, the name found must fit
// in place of the path's last component.
bool FoundNameFits(const char* fullPath, const char* lastComponent, const char* foundName) {
    const std::size_t prefix =
        lastComponent != nullptr ? static_cast<std::size_t>(lastComponent - fullPath) : std::strlen(fullPath);
    return prefix + std::strlen(foundName) < MAX_PATH;
}

}  // namespace

bool PathExists(const char* path) {
    if (std::strlen(path) >= MAX_PATH) {
        return false;
    }
    char fullPath[MAX_PATH];
    char* lastComponent = nullptr;
    const DWORD fullLength = GetFullPathNameA(path, MAX_PATH, fullPath, &lastComponent);
    if (fullLength == 0 || fullLength >= MAX_PATH) {
        return false;
    }
    DWORD volumeFlags = 0;
    if (!PathIsUNCA(fullPath)) {
        const std::string root = VolumeRootOf(fullPath);
        if (!GetVolumeInformationA(root.c_str(), nullptr, 0, nullptr, nullptr, &volumeFlags, nullptr, 0)) {
            return false;
        }
    } else {
        volumeFlags = FILE_UNICODE_ON_DISK;
    }
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    FindClose(search);
    if ((volumeFlags & FILE_UNICODE_ON_DISK) == 0) {
        return FoundNameFits(fullPath, lastComponent, found.cFileName);
    }
    return true;
}

bool HasDataSetExtension(const std::string& path) {
    if (path.size() < dataSetExtension.size() + 1) {
        return false;
    }
    std::string extension = path.substr(path.size() - dataSetExtension.size());
    CharLowerBuffA(extension.data(), static_cast<DWORD>(extension.size()));
    return extension == dataSetExtension;
}

bool SplitDataSetPath(const std::string& path, std::string& directory, std::string& memberName) {
    const char* begin = path.c_str();
    const char* lastBackslash = nullptr;
    for (const char* c = begin; *c != '\0'; c = CharNextA(c)) {
        if (*c == '\\') {
            lastBackslash = c;
        }
    }
    if (lastBackslash == nullptr) {
        return false;
    }
    const std::size_t split = static_cast<std::size_t>(lastBackslash - begin);
    const std::size_t memberEnd = path.size() - dataSetExtension.size();
    directory.assign(path, 0, split);
    memberName.assign(path, split + 1, memberEnd - (split + 1));
    return true;
}
