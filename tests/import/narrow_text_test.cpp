// UTF-16 values to the program's narrow texts, reusing one output string.
#include <gtest/gtest.h>

#include <string>

#include "narrow_text.h"
#include "win32_test_hooks.h"

namespace {

TEST(NarrowFromWide, AsciiAndCodePageTextsShareOneOutput) {
    win32::testing::UseAnsiCodePage(1252);
    struct Case {
        std::u16string wide;
        std::string narrow;
    };
    // Each case follows a longer or a non-ASCII one, so what `out` held before must not leak.
    const Case cases[] = {
        {u"a long ASCII value, longer than what follows", "a long ASCII value, longer than what follows"},
        {u"caf\u00E9 \u20AC", "caf\xE9 \x80"},
        {u"ok", "ok"},
        {u"\u007F edge", "\x7F edge"},
        {u"\u0080", "?"},
        {std::u16string(u"cut\0here", 8), "cut"},
        {u"", ""},
        {u"K3795", "K3795"},
        {std::u16string(u"abcdefg\0h", 9), "abcdefg"},
        {u"abcdefgh\u00E9ij", "abcdefgh\xE9ij"},
        {u"abcd\u0100efgh", "abcd?efgh"},
    };
    std::string out = "left over";
    for (const Case& c : cases) {
        NarrowFromWide(c.wide.data(), static_cast<unsigned>(c.wide.size()), out);
        EXPECT_EQ(out, c.narrow) << "case " << c.narrow;
    }
}

// A text taken inline when it is ASCII without a NUL, eight units at a time, the
// last eight overlapping: every length, with a NUL or a unit outside ASCII in every
// place, each after a longer text, answers what NarrowFromWide does.
TEST(NarrowText, EveryLengthAnswersAsNarrowFromWide) {
    win32::testing::UseAnsiCodePage(1252);
    NarrowText narrow;
    for (std::size_t length = 0; length <= 40; ++length) {
        for (const char16_t odd : {u'\0', u'\u00E9', u'\u0100'}) {
            for (std::size_t at = 0; at <= length; ++at) {  // length: no odd unit
                std::u16string wide;
                for (std::size_t i = 0; i < length; ++i) wide += i == at ? odd : static_cast<char16_t>(u'A' + i);
                const std::u16string longer(48, u'L');
                narrow.Assign(longer.data(), static_cast<unsigned>(longer.size()));
                narrow.Assign(wide.data(), static_cast<unsigned>(length));
                std::string want;
                NarrowFromWide(wide.data(), static_cast<unsigned>(length), want);
                SCOPED_TRACE("length " + std::to_string(length) + ", odd unit at " + std::to_string(at));
                ASSERT_EQ(std::string(narrow.c_str()), want);
                EXPECT_EQ(narrow.size(), want.size());
                EXPECT_EQ(narrow.empty(), want.empty());
            }
        }
    }
}

// Texts that grow from nothing, each one unit longer than the buffer held before:
// the inline road writes whole blocks, past the text, only where the buffer has room.
TEST(NarrowText, GrowingTextsStayWithinTheBuffer) {
    NarrowText narrow;
    std::string want;
    for (std::size_t length = 0; length <= 40; ++length) {
        const std::u16string wide(length, u'g');
        want.assign(length, 'g');
        narrow.Assign(wide.data(), static_cast<unsigned>(length));
        ASSERT_EQ(std::string(narrow.c_str()), want) << "length " << length;
    }
}

}  // namespace
