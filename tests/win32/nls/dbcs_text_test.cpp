// Lead bytes, CharNextA and CharLowerBuffA: texts walked and lowered by the ANSI code page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32_test_hooks.h"
#include "winnls.h"

namespace {

class AnsiCodePage : public ::testing::Test {
  protected:
    void TearDown() override { win32::testing::UseAnsiCodePage(saved_); }

  private:
    UINT saved_ = GetACP();
};

TEST(IsDBCSLeadByteEx, KnowsTheLeadBytesOfEachDoubleByteCodePage) {
    struct Case {
        UINT codePage;
        BYTE byte;
        bool lead;
    };
    const std::vector<Case> cases{
        {932, 0x80, false}, {932, 0x81, true},  {932, 0x9F, true},   {932, 0xA0, false},  {932, 0xB1, false},
        {932, 0xE0, true},  {932, 0xFC, true},  {932, 0xFD, false},  {932, 0x5C, false},  {936, 0x80, false},
        {936, 0x81, true},  {936, 0xFE, true},  {936, 0xFF, false},  {949, 0x81, true},   {949, 0xFE, true},
        {950, 0x81, true},  {950, 0xFF, false}, {1252, 0x81, false}, {1252, 0xE0, false}, {65001, 0xE8, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsDBCSLeadByteEx(c.codePage, c.byte) != FALSE, c.lead)
            << "code page " << c.codePage << ", byte " << int(c.byte);
    }
}

TEST_F(AnsiCodePage, CharNextAKeepsATrailByte0x5CWithItsLeadByte) {
    win32::testing::UseAnsiCodePage(932);
    EXPECT_TRUE(IsDBCSLeadByte(0x95));
    const char text[] = "\x95\x5C\\x";
    const char* p = CharNextA(text);
    EXPECT_EQ(p, text + 2);  // past 表, whose trail byte is 0x5C
    p = CharNextA(p);
    EXPECT_EQ(p, text + 3);
    EXPECT_EQ(CharNextA(text + 4), text + 4);  // stays on the terminator
    const char cut[] = "a\x95";
    EXPECT_EQ(CharNextA(cut + 1), cut + 2);  // a lead byte before the terminator stands alone

    win32::testing::UseAnsiCodePage(1252);
    EXPECT_EQ(CharNextA(text), text + 1);
}

TEST_F(AnsiCodePage, CharLowerBuffALowersTheCodePagesLetters) {
    struct Case {
        UINT codePage;
        std::string text;
        std::string lowered;
    };
    const std::vector<Case> cases{
        {1252, "X.SAS7BDAT", "x.sas7bdat"},
        {1252, "\xC0\xC9\x8A\x9F\xD7", "\xE0\xE9\x9A\xFF\xD7"},  // ÀÉŠŸ× -> àéšÿ×
        {1251, "\xC0\xDF", "\xE0\xFF"},                          // Cyrillic А Я
        // ア is 0x83 0x41: its trail byte is no 'A'; 表 keeps its 0x5C.
        {932,
         "\x83\x41"
         "AB\x95\x5C"
         "C",
         "\x83\x41"
         "ab\x95\x5C"
         "c"},
        {936,
         "\xB1\xED"
         "X",
         "\xB1\xED"
         "x"},
        // É lowers in UTF-8; İ would lose a byte and stays.
        {65001,
         "\xC3\x89"
         "A\xC4\xB0",
         "\xC3\xA9"
         "a\xC4\xB0"},
        {65001, "\xC3", "\xC3"},  // a cut sequence stays as it is
    };
    for (const auto& c : cases) {
        win32::testing::UseAnsiCodePage(c.codePage);
        std::string text = c.text;
        EXPECT_EQ(CharLowerBuffA(text.data(), static_cast<DWORD>(text.size())), text.size());
        EXPECT_EQ(text, c.lowered) << "code page " << c.codePage;
    }
}

TEST_F(AnsiCodePage, CharLowerBuffAStaysWithinItsLength) {
    win32::testing::UseAnsiCodePage(932);
    std::string text =
        "AB\x83"
        "A";  // the length ends between a lead byte and its trail
    CharLowerBuffA(text.data(), 3);
    EXPECT_EQ(text,
              "ab\x83"
              "A");
    win32::testing::UseAnsiCodePage(1252);
    text = "ABC";
    CharLowerBuffA(text.data(), 2);
    EXPECT_EQ(text, "abC");
}

}  // namespace
