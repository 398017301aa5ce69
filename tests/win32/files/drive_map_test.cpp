// The drive map setting: which host folder each drive letter names.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "drive_map.h"

using win32::files::DriveMap;

namespace {

TEST(DriveMap, ReadsTheSettingWithZAsTheHostRootUnlessMapped) {
    struct Case {
        const char* setting;
        char drive;
        std::optional<std::string> folder;
    };
    const std::vector<Case> cases{
        {"", 'Z', ""},
        {"", 'C', std::nullopt},
        {"C=/srv/sasdata;D=/mnt/x", 'C', "/srv/sasdata"},
        {"C=/srv/sasdata;D=/mnt/x", 'd', "/mnt/x"},
        {"c=/srv/sasdata/", 'C', "/srv/sasdata"},
        {"C=/srv/sasdata", 'Z', ""},
        {"Z=/home/me", 'Z', "/home/me"},
        {";;C=/a;", 'C', "/a"},
        {"C=relative/folder", 'C', std::nullopt},
        {"CD=/a", 'C', std::nullopt},
        {"1=/a", 'C', std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DriveMap::FromSetting(c.setting).FolderOf(c.drive), c.folder)
            << "setting \"" << c.setting << "\", drive " << c.drive;
    }
}

TEST(DriveMap, SaysWhichEntriesItIgnored) {
    std::string complaints;
    DriveMap::FromSetting("C=/ok;C=relative;nonsense", &complaints);
    EXPECT_NE(complaints.find("\"C=relative\" ignored"), std::string::npos) << complaints;
    EXPECT_NE(complaints.find("\"nonsense\" ignored"), std::string::npos) << complaints;
    EXPECT_EQ(complaints.find("C=/ok"), std::string::npos) << complaints;
}

TEST(DriveMap, GivesAPathTheDeepestDriveHoldingIt) {
    const DriveMap map = DriveMap::FromSetting("C=/srv;D=/srv/data");
    EXPECT_EQ(map.DriveHolding("/srv/data/cars"), 'D');
    EXPECT_EQ(map.DriveHolding("/srv/database"), 'C');  // a prefix of a name is no folder
    EXPECT_EQ(map.DriveHolding("/srv"), 'C');
    EXPECT_EQ(map.DriveHolding("/home/me"), 'Z');
    EXPECT_EQ(DriveMap::FromSetting("Z=/home").DriveHolding("/etc"), std::nullopt);
}

}  // namespace
