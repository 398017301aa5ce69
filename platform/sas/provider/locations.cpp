#include "locations.h"

#include <filesystem>

#include "ado_provider.h"
#include "win32_host.h"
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

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A trail byte 0x5C of a double-byte character is no separator.
bool EndsWithSeparator(std::string_view path) {
    bool separator = false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        separator = path[i] == '\\';
        if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) ++i;
    }
    return separator;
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
    const auto host = win32::HostPathOf(windowsPath);
    if (!host || !std::filesystem::is_directory(*host)) {
        throw ado::ProviderError(E_FAIL, "SAS data sets: the Data Source directory " + Quoted(windowsPath) +
                                             " does not exist");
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
    const auto host = win32::HostPathOf(windowsPath);
    if (!host || !std::filesystem::is_regular_file(*host)) {
        throw ado::ProviderError(E_FAIL, "SAS data sets: no table " + Quoted(member) + " (no file " +
                                             Quoted(windowsPath) + ")");
    }
    return *host;
}

}  // namespace sas::provider
