// FindFirstFileA, FindNextFileA, FindClose: a directory search over the host's files.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "fileapi.h"
#include "host_names.h"
#include "wildcard.h"
#include "windows_path.h"
#include "winerror.h"

using namespace win32::files;

namespace {

struct Search {
    std::vector<WIN32_FIND_DATAA> found;
    std::size_t next = 0;
};

// Handles given out and not yet closed, so that a stale one is refused, not followed.
std::mutex searchesMutex;
std::unordered_set<Search*> openSearches;

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

HANDLE Fail(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

FILETIME FileTimeOf(const timespec& time) {
    // 100-nanosecond steps since 1601-01-01.
    constexpr unsigned long long kSecondsFrom1601To1970 = 11644473600ULL;
    const unsigned long long ticks =
        (static_cast<unsigned long long>(time.tv_sec) + kSecondsFrom1601To1970) * 10000000ULL +
        static_cast<unsigned long long>(time.tv_nsec) / 100;
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

WIN32_FIND_DATAA FindDataOf(const std::string& hostFolder, const std::string& name) {
    WIN32_FIND_DATAA data{};
    struct stat info {};
    const std::string host = hostFolder + "/" + name;
    if (stat(host.c_str(), &info) != 0) lstat(host.c_str(), &info);
    data.dwFileAttributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (access(host.c_str(), W_OK) != 0 && !S_ISDIR(info.st_mode)) data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    data.ftCreationTime = FileTimeOf(info.st_ctim);
    data.ftLastAccessTime = FileTimeOf(info.st_atim);
    data.ftLastWriteTime = FileTimeOf(info.st_mtim);
    const auto size = static_cast<unsigned long long>(info.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
    std::strncpy(data.cFileName, name.c_str(), sizeof data.cFileName - 1);
    return data;
}

// Every entry matching the pattern, in the order of their folded names, as NTFS keeps them;
// "." and ".." too, except in a drive's root.
std::vector<std::string> MatchingEntries(const std::string& hostFolder, std::string_view pattern, bool isRoot) {
    const Wildcard wildcard(FoldedRequestedName(pattern));
    std::vector<std::pair<std::u16string, std::string>> matches;
    const std::unique_ptr<DIR, DirCloser> dir(opendir(hostFolder.empty() ? "/" : hostFolder.c_str()));
    if (!dir) return {};
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (isRoot && (name == "." || name == "..")) continue;
        std::u16string folded = FoldedName(name);
        if (wildcard.Matches(folded)) matches.emplace_back(std::move(folded), name);
    }
    std::sort(matches.begin(), matches.end());
    std::vector<std::string> names;
    for (auto& match : matches) names.push_back(std::move(match.second));
    return names;
}

}  // namespace

extern "C" HANDLE FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findFileData) {
    if (fileName == nullptr || findFileData == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    const std::string_view path = fileName;
    if (path.empty()) return Fail(ERROR_PATH_NOT_FOUND);
    if (path.size() >= MAX_PATH) return Fail(ERROR_FILENAME_EXCED_RANGE);
    // A search names an entry; "dir\" names none.
    if (EndsWithSeparator(path)) return Fail(ERROR_FILE_NOT_FOUND);
    const auto full = ResolveFullPath(path);
    if (full->kind == FullPath::Kind::Unc) return Fail(ERROR_BAD_NETPATH);
    if (full->kind == FullPath::Kind::Device) return Fail(ERROR_PATH_NOT_FOUND);
    if (full->Text().size() >= MAX_PATH) return Fail(ERROR_FILENAME_EXCED_RANGE);
    if (full->components.empty()) return Fail(ERROR_FILE_NOT_FOUND);

    const std::size_t parentCount = full->components.size() - 1;
    for (std::size_t i = 0; i < parentCount; ++i) {
        if (HasWildcards(full->components[i])) return Fail(ERROR_INVALID_NAME);
    }
    const auto parent = HostPathOfComponents(*full, parentCount);
    struct stat info;
    if (!parent || stat(parent->empty() ? "/" : parent->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return Fail(ERROR_PATH_NOT_FOUND);
    }

    const std::string& pattern = full->components.back();
    std::vector<std::string> names;
    if (HasWildcards(pattern)) {
        names = MatchingEntries(*parent, pattern, parentCount == 0);
    } else if (auto entry = EntryIgnoringCase(*parent, pattern)) {
        names.push_back(std::move(*entry));
    }
    if (names.empty()) return Fail(ERROR_FILE_NOT_FOUND);

    auto search = std::make_unique<Search>();
    for (const auto& name : names) search->found.push_back(FindDataOf(*parent, name));
    *findFileData = search->found[0];
    search->next = 1;
    std::lock_guard lock(searchesMutex);
    openSearches.insert(search.get());
    return search.release();
}

extern "C" BOOL FindNextFileA(HANDLE findFile, LPWIN32_FIND_DATAA findFileData) {
    std::lock_guard lock(searchesMutex);
    auto* search = static_cast<Search*>(findFile);
    if (openSearches.count(search) == 0 || findFileData == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (search->next >= search->found.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *findFileData = search->found[search->next++];
    return TRUE;
}

extern "C" BOOL FindClose(HANDLE findFile) {
    std::lock_guard lock(searchesMutex);
    auto* search = static_cast<Search*>(findFile);
    if (openSearches.erase(search) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete search;
    return TRUE;
}
