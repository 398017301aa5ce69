// Through the Win32 file functions in their 8-bit forms: paths stay in the
// ANSI code page, as the program gave them (std::filesystem would read them
// as UTF-8).
#include <windows.h>

#include "host_files.h"

namespace sas::provider {
namespace {

DWORD AttributesOf(const std::string& hostPath) {
    return GetFileAttributesA(hostPath.c_str());
}

}  // namespace

std::optional<std::string> HostPathOf(const std::string& windowsPath) {
    return windowsPath;
}

bool IsHostDirectory(const std::string& hostPath) {
    const DWORD attributes = AttributesOf(hostPath);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsHostFile(const std::string& hostPath) {
    const DWORD attributes = AttributesOf(hostPath);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string HostFileName(const std::string& hostPath) {
    // CharNextA steps over double-byte characters, whose second byte may be 0x5C.
    const char* name = hostPath.c_str();
    for (const char* c = hostPath.c_str(); *c != '\0'; c = CharNextA(c)) {
        if (*c == '\\' || *c == '/' || *c == ':') name = c + 1;
    }
    return name;
}

}  // namespace sas::provider
