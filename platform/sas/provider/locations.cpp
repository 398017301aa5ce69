#include "locations.h"

#include "ado_provider.h"
#include "host_files.h"
#include "winerror.h"
#include "winnls.h"

namespace sas::provider {
namespace {

// An empty Data Source is the current directory, a bare drive its root.
std::string WindowsDirectory(std::string_view dataSource) {
    if (dataSource.empty()) return ".";
    if (dataSource.size() == 2 && dataSource[1] == ':') return std::string(dataSource) + "\\";
    return std::string(dataSource);
}

// Descriptions are UTF-8; paths here are in the ANSI code page.
std::string Utf8Of(std::string_view ansi) {
    if (ansi.empty()) return {};
    const int length = static_cast<int>(ansi.size());
    std::u16string wide(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, nullptr, 0)),
                        u'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, reinterpret_cast<LPWSTR>(wide.data()),
                        static_cast<int>(wide.size()));
    const auto* units = reinterpret_cast<LPCWSTR>(wide.data());
    const int wideLength = static_cast<int>(wide.size());
    std::string utf8(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, units, wideLength, nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, units, wideLength, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
    return utf8;
}

std::string Quoted(std::string_view ansi) {
    return "\"" + Utf8Of(ansi) + "\"";
}

// Whether the last character is a backslash: in a double-byte code page the
// last byte may be 0x5C as the second half of a character.
bool EndsWithSeparator(const std::string& path) {
    const char* last = nullptr;
    for (const char* c = path.c_str(); *c != '\0'; c = CharNextA(c)) last = c;
    return last != nullptr && *last == '\\' && last + 1 == path.c_str() + path.size();
}

}  // namespace

std::string Narrow(std::u16string_view text) {
    if (text.empty()) return {};
    const auto* wide = reinterpret_cast<LPCWSTR>(text.data());
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_ACP, 0, wide, length, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

std::string DirectoryOf(std::string_view dataSource) {
    const std::string windowsPath = WindowsDirectory(dataSource);
    // Named as the folder of a table, not as a last component: Windows would
    // drop trailing blanks and dots of a last component, and find another folder.
    const auto host = HostPathOf(EndsWithSeparator(windowsPath) ? windowsPath : windowsPath + '\\');
    if (!host || !IsHostDirectory(*host)) {
        throw ado::ProviderError(E_FAIL,
                                 "SAS data sets: the Data Source directory " + Quoted(windowsPath) + " does not exist");
    }
    return *host;
}

std::string TableFileOf(std::string_view dataSource, std::string_view member) {
    DirectoryOf(dataSource);
    // A member names a file in the directory, never a path or a pattern.
    if (member.empty() || member.find_first_of("\\/:*?\"<>|") != std::string_view::npos || member == "." ||
        member == "..") {
        throw ado::ProviderError(E_FAIL, "SAS data sets: " + Quoted(member) + " is not a valid member name");
    }
    std::string windowsPath = WindowsDirectory(dataSource);
    if (!EndsWithSeparator(windowsPath)) windowsPath += '\\';
    windowsPath += std::string(member) + ".sas7bdat";
    const auto host = HostPathOf(windowsPath);
    if (!host || !IsHostFile(*host)) {
        throw ado::ProviderError(
            E_FAIL, "SAS data sets: no table " + Quoted(member) + " (no file " + Quoted(windowsPath) + ")");
    }
    return *host;
}

}  // namespace sas::provider
