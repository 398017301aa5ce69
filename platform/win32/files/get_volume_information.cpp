// GetVolumeInformationA: a mapped drive whose folder exists answers as a Unicode volume.
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <string_view>

#include "drive_map.h"
#include "fileapi.h"
#include "windows_path.h"
#include "winerror.h"

using win32::files::IsSeparator;

namespace {

constexpr std::string_view kFileSystemName = "NTFS";
constexpr DWORD kFileSystemFlags =
    FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK | FILE_PERSISTENT_ACLS;

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The drive of a root: "C:\", "C:/", or "\" for the current directory's drive; else an error.
DWORD DriveOfRoot(std::string_view root, char& drive) {
    if (root.size() >= 2 && IsSeparator(root[0]) && IsSeparator(root[1])) {
        const bool device = root.size() >= 3 && (root[2] == '?' || root[2] == '.');
        return device ? ERROR_INVALID_NAME : ERROR_BAD_NETPATH;
    }
    if (root.size() == 1 && IsSeparator(root[0])) {
        const auto current = win32::files::CurrentDirectory();
        if (current.kind != win32::files::FullPath::Kind::Drive) return ERROR_PATH_NOT_FOUND;
        drive = current.DriveLetter();
        return ERROR_SUCCESS;
    }
    if (root.size() < 3 || std::isalpha(static_cast<unsigned char>(root[0])) == 0 || root[1] != ':' ||
        !IsSeparator(root[2])) {
        return ERROR_INVALID_NAME;
    }
    if (root.size() > 3) return ERROR_DIR_NOT_ROOT;
    drive = root[0];
    return ERROR_SUCCESS;
}

}  // namespace

extern "C" BOOL GetVolumeInformationA(LPCSTR rootPathName, LPSTR volumeNameBuffer, DWORD volumeNameSize,
                                      LPDWORD volumeSerialNumber, LPDWORD maximumComponentLength,
                                      LPDWORD fileSystemFlags, LPSTR fileSystemNameBuffer, DWORD fileSystemNameSize) {
    char drive = 0;
    const DWORD rootError = DriveOfRoot(rootPathName != nullptr ? rootPathName : "\\", drive);
    if (rootError != ERROR_SUCCESS) return Fail(rootError);
    const auto folder = win32::files::CurrentDriveMap()->FolderOf(drive);
    if (!folder) return Fail(ERROR_PATH_NOT_FOUND);
    struct stat info;
    // A mapped drive whose folder is missing is a drive without its medium.
    if (stat(folder->empty() ? "/" : folder->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return Fail(ERROR_NOT_READY);
    }
    if ((volumeNameBuffer != nullptr && volumeNameSize < 1) ||
        (fileSystemNameBuffer != nullptr && fileSystemNameSize <= kFileSystemName.size())) {
        return Fail(ERROR_BAD_LENGTH);
    }
    if (volumeNameBuffer != nullptr) volumeNameBuffer[0] = '\0';
    if (volumeSerialNumber != nullptr) {
        const auto device = static_cast<unsigned long long>(info.st_dev);
        *volumeSerialNumber = static_cast<DWORD>(device ^ (device >> 32));
    }
    if (maximumComponentLength != nullptr) *maximumComponentLength = 255;
    if (fileSystemFlags != nullptr) *fileSystemFlags = kFileSystemFlags;
    if (fileSystemNameBuffer != nullptr) {
        std::memcpy(fileSystemNameBuffer, kFileSystemName.data(), kFileSystemName.size());
        fileSystemNameBuffer[kFileSystemName.size()] = '\0';
    }
    return TRUE;
}
