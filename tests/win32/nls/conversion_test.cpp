// MultiByteToWideChar and WideCharToMultiByte: results, buffer rules, default characters.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "win32_test_hooks.h"
#include "winerror.h"
#include "winnls.h"

namespace {

std::u16string ToWide(UINT codePage, const std::string& text, DWORD flags = 0) {
    const int size = MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string wide(static_cast<std::size_t>(size), u'\0');
    if (size > 0) {
        EXPECT_EQ(MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), wide.data(), size),
                  size);
    }
    return wide;
}

struct Narrow {
    std::string text;
    BOOL usedDefault;
};

Narrow ToNarrow(UINT codePage, const std::u16string& wide, LPCSTR defaultChar = nullptr) {
    BOOL used = FALSE;
    const bool utf8 = codePage == CP_UTF8 || (codePage == CP_ACP && GetACP() == CP_UTF8);
    BOOL* usedOut = utf8 ? nullptr : &used;
    const int size =
        WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, defaultChar, usedOut);
    std::string text(static_cast<std::size_t>(size), '\0');
    if (size > 0) {
        EXPECT_EQ(WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                                      defaultChar, usedOut),
                  size);
    }
    return {text, used};
}

struct RoundTrip {
    UINT codePage;
    std::string bytes;
    std::u16string wide;
};

TEST(CodePageConversion, RoundTripsTextOfEachCodePage) {
    const std::vector<RoundTrip> cases{
        {65001, "cars", u"cars"},
        {65001,
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE8\xA1\xA8 \xF0\x9F\x98\x80",
         u"Grüße 表 😀"},
        {1252, "caf\xE9 \x80 \x8A", u"café € Š"},
        {932, "\x95\x5C\\data", u"表\\data"},
        {932, "\x83\x41\xB1", u"アｱ"},
        {936, "\xB1\xED", u"表"},
        {949, "\xC7\xA5", u"표"},
        {950, "\xAA\xED", u"表"},
        {20932, "\xC9\xBD", u"表"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToWide(c.codePage, c.bytes), c.wide) << "code page " << c.codePage;
        const Narrow back = ToNarrow(c.codePage, c.wide);
        EXPECT_EQ(back.text, c.bytes) << "code page " << c.codePage;
        EXPECT_FALSE(back.usedDefault) << "code page " << c.codePage;
    }
}

TEST(CodePageConversion, CpAcpFollowsTheAnsiCodePage) {
    const UINT saved = GetACP();
    win32::testing::UseAnsiCodePage(932);
    EXPECT_EQ(ToWide(CP_ACP, "\x95\x5C"), u"表");
    win32::testing::UseAnsiCodePage(1252);
    EXPECT_EQ(ToWide(CP_ACP, "\x95\x5C"), u"•\\");
    win32::testing::UseAnsiCodePage(65001);
    EXPECT_EQ(ToNarrow(CP_ACP, u"é").text, "\xC3\xA9");
    win32::testing::UseAnsiCodePage(saved);
}

TEST(CodePageConversion, PutsTheDefaultCharacterForWhatTheCodePageLacks) {
    struct Case {
        UINT codePage;
        std::u16string wide;
        LPCSTR defaultChar;
        std::string expected;
    };
    const std::vector<Case> cases{
        {1252, u"a\u3042b", nullptr, "a?b"},
        {1252, u"\u0100", "*", "*"},
        {1252, u"😀", nullptr, "??"},  // one per UTF-16 unit, as Windows does
        {932, u"é表", nullptr, "?\x95\x5C"},
        {932, u"é", "\x81\x45", "\x81\x45"},
        {1252, std::u16string(1, u'\xD800'), nullptr, "?"},
    };
    for (const auto& c : cases) {
        const Narrow narrow = ToNarrow(c.codePage, c.wide, c.defaultChar);
        EXPECT_EQ(narrow.text, c.expected) << "code page " << c.codePage;
        EXPECT_TRUE(narrow.usedDefault) << "code page " << c.codePage;
    }
}

TEST(CodePageConversion, ReplacesWhatCannotBeConvertedUnlessAskedToFail) {
    EXPECT_EQ(ToWide(65001,
                     "a\xFF"
                     "b"),
              u"a\uFFFDb");
    EXPECT_EQ(ToWide(932, "a\x81"), u"a\uFFFD");  // a lead byte without its trail
    EXPECT_EQ(ToNarrow(65001, std::u16string(u"a") + u'\xDC00').text, "a\xEF\xBF\xBD");

    WCHAR wide[8];
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(65001, MB_ERR_INVALID_CHARS, "a\xFF", 2, wide, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    const WCHAR lone[] = {u'a', u'\xD800'};
    char narrow[8];
    EXPECT_EQ(WideCharToMultiByte(65001, WC_ERR_INVALID_CHARS, lone, 2, narrow, 8, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePageConversion, CountsTheTerminatorOfNulTerminatedInput) {
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "caf\xE9", -1, nullptr, 0), 5);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "cars", -1, nullptr, 0), 5);
    WCHAR wide[5];
    ASSERT_EQ(MultiByteToWideChar(1252, 0, "caf\xE9", -1, wide, 5), 5);
    EXPECT_EQ(std::u16string(wide), u"café");
    EXPECT_EQ(WideCharToMultiByte(932, 0, u"表", -1, nullptr, 0, nullptr, nullptr), 3);
    char narrow[3];
    ASSERT_EQ(WideCharToMultiByte(932, 0, u"表", -1, narrow, 3, nullptr, nullptr), 3);
    EXPECT_STREQ(narrow, "\x95\x5C");
}

// Both the ASCII shortcut and iconv's path must stop at the buffer's end.
TEST(CodePageConversion, NeverWritesPastTheBufferItWasGiven) {
    for (const std::string& text : {std::string("abcdef"), std::string("abc\xE9"
                                                                       "ef")}) {
        std::vector<WCHAR> wide(8, u'#');
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(1252, 0, text.data(), 6, wide.data(), 5), 0) << text;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)) << text;
        EXPECT_EQ(wide[5], u'#') << text;

        const std::u16string source = ToWide(1252, text);
        std::vector<char> narrow(8, '#');
        SetLastError(0);
        EXPECT_EQ(WideCharToMultiByte(1252, 0, source.data(), 6, narrow.data(), 5, nullptr, nullptr), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)) << text;
        EXPECT_EQ(narrow[5], '#') << text;
    }
    // A two-byte character that does not fit whole is not written in half.
    std::vector<char> narrow(4, '#');
    EXPECT_EQ(WideCharToMultiByte(932, 0, u"a表", 2, narrow.data(), 2, nullptr, nullptr), 0);
    EXPECT_EQ(narrow[2], '#');
}

TEST(CodePageConversion, ConvertsTextsLongerThanOneScratchBuffer) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "\x95\x5C";
    const std::u16string wide = ToWide(932, text);
    EXPECT_EQ(wide, std::u16string(3000, u'表'));
    EXPECT_EQ(ToNarrow(932, wide).text, text);
}

TEST(CodePageConversion, RejectsBadArguments) {
    WCHAR wide[4];
    char narrow[4];
    BOOL used;
    struct Case {
        const char* what;
        std::function<int()> call;
        DWORD error;
    };
    const std::vector<Case> cases{
        {"empty input", [&] { return MultiByteToWideChar(1252, 0, "a", 0, wide, 4); }, ERROR_INVALID_PARAMETER},
        {"null input", [&] { return MultiByteToWideChar(1252, 0, nullptr, 1, wide, 4); }, ERROR_INVALID_PARAMETER},
        {"null output", [&] { return MultiByteToWideChar(1252, 0, "a", 1, nullptr, 4); }, ERROR_INVALID_PARAMETER},
        {"unknown code page", [&] { return MultiByteToWideChar(12345, 0, "a", 1, wide, 4); }, ERROR_INVALID_PARAMETER},
        {"precomposed with UTF-8", [&] { return MultiByteToWideChar(65001, MB_PRECOMPOSED, "a", 1, wide, 4); },
         ERROR_INVALID_FLAGS},
        {"unknown flag", [&] { return MultiByteToWideChar(1252, 0x100, "a", 1, wide, 4); }, ERROR_INVALID_FLAGS},
        {"used-default with UTF-8", [&] { return WideCharToMultiByte(65001, 0, u"a", 1, narrow, 4, nullptr, &used); },
         ERROR_INVALID_PARAMETER},
        {"default char with UTF-8", [&] { return WideCharToMultiByte(65001, 0, u"a", 1, narrow, 4, "?", nullptr); },
         ERROR_INVALID_PARAMETER},
        {"invalid-chars flag with 1252",
         [&] { return WideCharToMultiByte(1252, WC_ERR_INVALID_CHARS, u"a", 1, narrow, 4, nullptr, nullptr); },
         ERROR_INVALID_FLAGS},
        {"negative size", [&] { return WideCharToMultiByte(1252, 0, u"a", -2, narrow, 4, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(c.call(), 0) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
}

}  // namespace

namespace {

// glibc's CP1255 holds each letter back until it knows no combining mark follows.
TEST(CodePageConversion, ALetterHeldBackIsCountedAndNeverLeftForTheNextCall) {
    const std::string shalom = "\xF9\xEC\xE5\xED";
    EXPECT_EQ(ToWide(1255, shalom), u"שלום");
    WCHAR three[3];
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(1255, 0, shalom.data(), 4, three, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(ToWide(1255, "\xF9"), u"ש");
    EXPECT_EQ(ToWide(1255, "\xF9\xFF"), u"ש\uFFFD");
}

}  // namespace
