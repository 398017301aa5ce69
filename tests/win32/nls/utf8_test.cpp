// UTF-8 and UTF-16 into each other, with U+FFFD for whatever is not well formed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32_host_text.h"

namespace {

std::u16string Units(std::initializer_list<char16_t> units) {
    return std::u16string(units);
}

const char16_t kBad = u'\uFFFD';

TEST(Utf8, DecodesWellFormedTextAndReplacesEachIllFormedStretchOnce) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const std::vector<Case> cases{
        {"", u""},
        {"abc", u"abc"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xE8\xA1\xA8", u"café € 表"},
        {"\xF0\x9F\x98\x80", u"😀"},
        {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", Units({0xFFFF, 0xDBFF, 0xDFFF})},
        {"\x80", Units({kBad})},                                // a continuation byte alone
        {"\xC0\xAF", Units({kBad, kBad})},                      // overlong: C0 never leads
        {"\xE0\x80\xAF", Units({kBad, kBad, kBad})},            // overlong three-byte form
        {"\xED\xA0\x80", Units({kBad, kBad, kBad})},            // a surrogate written out
        {"\xF4\x90\x80\x80", Units({kBad, kBad, kBad, kBad})},  // past U+10FFFF
        {"\xF5\xFF", Units({kBad, kBad})},                      // bytes UTF-8 never uses
        {"\xE8\xA1", Units({kBad})},                            // cut at the end
        {"a\xF0\x9F\x98z", Units({u'a', kBad, u'z'})},          // cut before a letter
        {"\xE8\xA1\xE8\xA1\xA8", Units({kBad, u'表'})},         // cut before a whole one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win32::Utf8ToUtf16(c.utf8), c.utf16) << testing::PrintToString(c.utf8);
    }
}

TEST(Utf8, EncodesEveryUnitAndReplacesLoneSurrogates) {
    struct Case {
        std::u16string utf16;
        std::string utf8;
    };
    const std::vector<Case> cases{
        {u"", ""},
        {u"abc", "abc"},
        {u"café € 表", "caf\xC3\xA9 \xE2\x82\xAC \xE8\xA1\xA8"},
        {u"😀", "\xF0\x9F\x98\x80"},
        {Units({0x7F, 0x80, 0x7FF, 0x800, 0xFFFF}), "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {Units({0xD800, u'z'}), "\xEF\xBF\xBDz"},
        {Units({u'a', 0xDC00}), "a\xEF\xBF\xBD"},
        {Units({0xDC00, 0xD800}), "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win32::Utf16ToUtf8(c.utf16), c.utf8) << testing::PrintToString(c.utf8);
    }
    std::string appended = "kept ";
    win32::AppendUtf8(u"表", appended);
    EXPECT_EQ(appended, "kept \xE8\xA1\xA8");
}

}  // namespace
