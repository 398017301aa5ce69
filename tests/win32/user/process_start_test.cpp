// What the process start hands WinMain besides its command line, and the process title that shows a window's title.
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "process_title.h"
#include "startup_info.h"
#include "winuser.h"

namespace {

TEST(StartupInfo, ShowCommandsAreNamedByNumberOrByName) {
    EXPECT_EQ(win32::ShowCommandNamed("0"), SW_HIDE);
    EXPECT_EQ(win32::ShowCommandNamed("SW_HIDE"), SW_HIDE);
    EXPECT_EQ(win32::ShowCommandNamed("SW_SHOWMINIMIZED"), SW_SHOWMINIMIZED);
    EXPECT_EQ(win32::ShowCommandNamed("11"), SW_FORCEMINIMIZE);
    for (const char* wrong : {"", "12", "-1", "sw_hide", "0x0", "1 "}) {
        EXPECT_EQ(win32::ShowCommandNamed(wrong), std::nullopt) << wrong;
    }
}

TEST(StartupInfo, TheSettingIsTakenOutOfTheEnvironmentAndItsAbsenceMeansShowDefault) {
    setenv(win32::kShowWindowSetting, "SW_HIDE", 1);
    EXPECT_EQ(win32::StartupShowCommand(), SW_HIDE);
    EXPECT_EQ(std::getenv(win32::kShowWindowSetting), nullptr);
    EXPECT_EQ(win32::StartupShowCommand(), SW_SHOWDEFAULT);
    setenv(win32::kShowWindowSetting, "bogus", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(win32::StartupShowCommand(), SW_SHOWDEFAULT);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("STARTUPINFO_SHOWWINDOW=bogus"), std::string::npos);
}

std::string ThreadName() {
    char name[17] = "";
    prctl(PR_GET_NAME, name, 0, 0, 0);
    return name;
}

TEST(ProcessTitle, FollowsTheProgramsNameInTheArgumentAreaCutToItsSizeAndLeavesTheThreadName) {
    const std::string threadName = ThreadName();
    // An argument area as the kernel lays it out: the words end to end.
    std::array<char, 28> area{};
    std::memcpy(area.data(), "bin/prog\0-linkname\0abcdefg", 27);
    area[27] = 'Z';  // past the area
    std::array<char*, 3> arguments{area.data(), area.data() + 9, area.data() + 19};
    win32::RecordProcessArguments(static_cast<int>(arguments.size()), arguments.data());

    win32::ShowProcessTitle("veldrin(abc)");
    EXPECT_STREQ(area.data(), "prog: veldrin(abc)");
    EXPECT_TRUE(std::all_of(area.begin() + 18, area.begin() + 27, [](char c) { return c == '\0'; }));

    win32::ShowProcessTitle("veldrin(a very long link name indeed)");
    EXPECT_EQ(std::string(area.data()), "prog: veldrin(a very long ");
    EXPECT_EQ(area[26], '\0');
    EXPECT_EQ(area[27], 'Z');
    EXPECT_EQ(ThreadName(), threadName);
}

TEST(ProcessTitle, OnlyArgumentsLyingEndToEndCountAsTheArea) {
    std::array<char, 16> first{};
    std::memcpy(first.data(), "prog", 5);
    std::array<char, 16> elsewhere{};
    std::memcpy(elsewhere.data(), "apart", 6);
    std::array<char*, 2> arguments{first.data(), elsewhere.data()};
    win32::RecordProcessArguments(2, arguments.data());
    win32::ShowProcessTitle("longer title");
    EXPECT_STREQ(first.data(), "prog");
    EXPECT_STREQ(elsewhere.data(), "apart");
}

}  // namespace
