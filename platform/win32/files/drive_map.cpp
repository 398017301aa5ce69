/*
 * Maps drive letters to host folders and finds the drive that holds a host path. The map is parsed
 * from a setting of entries parted by semicolons, with Z preset to the host's root. One map is
 * shared by the process, built at first use under a mutex and never changed afterwards, only
 * replaced whole.
 */
#include "drive_map.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "win32_test_hooks.h"

namespace win32::files {
namespace {

int IndexOf(char letter) {
    const int upper = std::toupper(static_cast<unsigned char>(letter));
    return upper >= 'A' && upper <= 'Z' ? upper - 'A' : -1;
}

std::string WithoutTrailingSlashes(std::string_view folder) {
    while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
    return std::string(folder);
}

std::mutex mapMutex;
std::shared_ptr<const DriveMap> currentMap;

}  // namespace

DriveMap DriveMap::FromSetting(std::string_view setting, std::string* complaints) {
    DriveMap map;
    // The root is kept as an empty string, the form "/" takes once its trailing slash is gone. An
    // entry for Z replaces it.
    map.folders_['Z' - 'A'] = "";
    while (!setting.empty()) {
        const auto end = setting.find(';');
        const std::string_view entry = setting.substr(0, end);
        setting = end == std::string_view::npos ? std::string_view{} : setting.substr(end + 1);
        if (entry.empty()) continue;
        // The length test comes first so that entry[1] and entry[2] exist. "c=/srv/c/" gives index
        // 2 and the folder "/srv/c"; a later entry for the same letter wins.
        const int index = entry.size() > 2 && entry[1] == '=' ? IndexOf(entry[0]) : -1;
        if (index < 0 || entry[2] != '/') {
            if (complaints != nullptr) {
                *complaints += "VELDRIN_DRIVES: entry \"" + std::string(entry) +
                               "\" ignored: expected <drive letter>=<absolute host folder>\n";
            }
            continue;
        }
        map.folders_[index] = WithoutTrailingSlashes(entry.substr(2));
    }
    return map;
}

std::optional<std::string> DriveMap::FolderOf(char driveLetter) const {
    const int index = IndexOf(driveLetter);
    if (index < 0) return std::nullopt;
    return folders_[index];
}

std::optional<char> DriveMap::DriveHolding(std::string_view hostPath) const {
    std::optional<char> best;
    std::size_t bestLength = 0;
    for (int i = 0; i < 26; ++i) {
        if (!folders_[i]) continue;
        const std::string& folder = *folders_[i];
        // The match must end at a slash or at the path's end: "/srv/c" holds "/srv/c/a" but not
        // "/srv/cd".
        const bool holds =
            hostPath.starts_with(folder) && (hostPath.size() == folder.size() || hostPath[folder.size()] == '/');
        // The deepest folder wins, and on a tie the first letter. Without the test of best, the
        // empty root folder could never be chosen, its length being no greater than 0.
        if (holds && (!best || folder.size() > bestLength)) {
            best = static_cast<char>('A' + i);
            bestLength = folder.size();
        }
    }
    return best;
}

std::shared_ptr<const DriveMap> CurrentDriveMap() {
    std::lock_guard lock(mapMutex);
    // The environment is read once, so complaints are printed once and later changes to the
    // variable go unseen.
    if (!currentMap) {
        const char* setting = std::getenv("VELDRIN_DRIVES");
        std::string complaints;
        currentMap =
            std::make_shared<const DriveMap>(DriveMap::FromSetting(setting != nullptr ? setting : "", &complaints));
        if (!complaints.empty()) std::fputs(complaints.c_str(), stderr);
    }
    return currentMap;
}

}  // namespace win32::files

// Callers still holding the former map keep it alive through their shared_ptr. Complaints about
// the setting are dropped here.
void win32::testing::UseDriveMap(std::string_view setting) {
    std::lock_guard lock(win32::files::mapMutex);
    win32::files::currentMap =
        std::make_shared<const win32::files::DriveMap>(win32::files::DriveMap::FromSetting(setting));
}
