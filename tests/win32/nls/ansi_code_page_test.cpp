// The ANSI code page: chosen from the locale environment as a user's system setting.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "code_pages.h"
#include "program_run.h"
#include "win32_host_text.h"

namespace {

struct LocaleCase {
    const char* locale;
    UINT codePage;
};

TEST(AnsiCodePageOfLocale, MapsCodesetsToTheirWindowsCodePage) {
    const std::array<LocaleCase, 23> cases{{
        {"en_US.UTF-8", 65001},
        {"C.utf8", 65001},
        {"de_DE.utf8@euro", 65001},
        {"ja_JP.SJIS", 932},
        {"ja_JP.Shift_JIS", 932},
        {"ja_JP.eucJP", 20932},
        {"zh_CN.GBK", 936},
        {"zh_CN.GB2312", 936},
        {"zh_CN.GB18030", 54936},
        {"ko_KR.EUC-KR", 949},
        {"zh_TW.Big5", 950},
        {"de_DE.ISO-8859-1", 1252},
        {"de_DE.ISO-8859-15@euro", 1252},
        {"pl_PL.ISO-8859-2", 1250},
        {"ru_RU.KOI8-R", 1251},
        {"el_GR.ISO-8859-7", 1253},
        {"tr_TR.ISO-8859-9", 1254},
        {"th_TH.TIS-620", 874},
        {"C", 65001},
        {"POSIX", 65001},
        {"", 65001},
        {"en_US", 1252},
        {"C.ISO-8859-1", 1252},
    }};
    for (const auto& c : cases) {
        EXPECT_EQ(win32::nls::AnsiCodePageOfLocale(c.locale), c.codePage) << c.locale;
        EXPECT_NE(win32::IconvNameOf(c.codePage), nullptr) << c.codePage << " has no converter";
    }
    EXPECT_EQ(win32::nls::AnsiCodePageOfLocale("xx_XX.NO-SUCH-CHARSET"), 1252u);
}

// Runs the helper with exactly these environment entries; answers its output.
std::string AnsiCodePagesSeenBy(std::vector<std::string> environment) {
    environment.insert(environment.begin(), "-i");
    environment.push_back(PRINT_ANSI_CODE_PAGE);
    return veldrin::testing::RunProgram("/usr/bin/env", environment).out;
}

TEST(GetACP, TakesTheFirstSetLocaleVariableOnceAtFirstUse) {
    struct Case {
        std::vector<std::string> environment;
        const char* printed;  // at first use, then after LC_ALL changed to Shift-JIS
    };
    const std::vector<Case> cases{
        {{"LANG=en_US.UTF-8"}, "65001 65001\n"},
        {{"LC_ALL=ja_JP.SJIS", "LANG=en_US.UTF-8"}, "932 932\n"},
        {{"LC_ALL=", "LC_CTYPE=zh_TW.Big5", "LANG=en_US.UTF-8"}, "950 950\n"},
        {{"LANG=ko_KR.EUC-KR"}, "949 949\n"},
        {{}, "65001 65001\n"},
        {{"LANG=C"}, "65001 65001\n"},
        {{"LC_ALL=POSIX", "LANG=de_DE.ISO-8859-1"}, "65001 65001\n"},
        {{"LANG=de_DE.ISO-8859-1"}, "1252 1252\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnsiCodePagesSeenBy(c.environment), c.printed)
            << (c.environment.empty() ? "no locale variables" : c.environment.front());
    }
}

}  // namespace
