// _bstr_t between narrow text in the ANSI code page and UTF-16.
#include <gtest/gtest.h>

#include <cstring>

#include "com_standin.h"
#include "comdef.h"
#include "win32_test_hooks.h"

namespace {

// Converts narrow text to UTF-16 and back through _bstr_t under different ANSI code pages, and
// checks empty, null and failed cases. The code page and the allocation limit are global settings,
// so tests put them back, and TearDown also counts the strings.
class NarrowText : public testing::Test {
  protected:
    void SetUp() override { strings_ = com::LiveStringCount(); }
    void TearDown() override {
        com::FailStringAllocationsAfter(-1);
        EXPECT_EQ(com::LiveStringCount(), strings_);
    }
    long strings_ = 0;
};

TEST_F(NarrowText, ConvertsWithTheAnsiCodePageBothWays) {
    win32::testing::UseAnsiCodePage(1252);
    _bstr_t text("caf\xE9 \x80");
    EXPECT_EQ(std::u16string(static_cast<const OLECHAR*>(text)), u"caf\u00E9 \u20AC");
    EXPECT_STREQ(static_cast<const char*>(text), "caf\xE9 \x80");

    // The code page applies at the moment of conversion, so the narrow form is read back before
    // 1252 is restored. Here two bytes become one UTF-16 unit.
    win32::testing::UseAnsiCodePage(932);
    _bstr_t japanese("\x82\xA0");  // HIRAGANA LETTER A in Shift JIS
    EXPECT_EQ(std::u16string(static_cast<const OLECHAR*>(japanese)), u"\u3042");
    EXPECT_STREQ(static_cast<const char*>(japanese), "\x82\xA0");
    win32::testing::UseAnsiCodePage(1252);
}

TEST_F(NarrowText, EmptyTextIsAnEmptyStringNotNone) {
    _bstr_t empty("");
    EXPECT_NE(static_cast<const OLECHAR*>(empty), nullptr);
    EXPECT_EQ(empty.length(), 0u);
    EXPECT_STREQ(static_cast<const char*>(empty), "");
    const char* none = nullptr;
    EXPECT_EQ(static_cast<const OLECHAR*>(_bstr_t(none)), nullptr);
}

TEST_F(NarrowText, NoMemoryRaisesOutOfMemoryWithoutDescription) {
    // With 0 allowed, the very next string allocation fails.
    com::FailStringAllocationsAfter(0);
    try {
        _bstr_t text("Provider=SAS.LocalProvider.1; Data Source=C:\\data");
        ADD_FAILURE() << "no error raised";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_OUTOFMEMORY);
        EXPECT_EQ(e.ErrorInfo(), nullptr);
    }
}

}  // namespace
