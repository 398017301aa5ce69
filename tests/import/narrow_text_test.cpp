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

}  // namespace
