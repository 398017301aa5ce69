// The codecs that have logic of their own: RLE and RDC rows, truncated numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numbers.h"
#include "rdc.h"
#include "rle.h"
#include "sas/text_decoder.h"
#include "subheaders.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes Repeat(std::uint8_t byte, std::size_t n) {
    return Bytes(n, byte);
}

// One row to decode. When `problem` is set, `want` is not looked at, and `rowLength` gives the
// room the decoder gets, since an empty `want` would leave it none.
struct CodecCase {
    const char* name;
    Bytes in;
    Bytes want;             // the row, when it decodes
    const char* problem;    // a word of the failure, when it does not
    std::size_t rowLength;  // 0: want.size()
};

using Decoder = sas::detail::DecodeResult (*)(std::span<const std::uint8_t>, std::span<std::uint8_t>);

void Check(Decoder decode, const CodecCase& c) {
    SCOPED_TRACE(c.name);
    // The buffer is exactly one row long, so the decoder meets the real limit. It starts out as
    // 0xEE so that a byte counted as produced but never written shows up in the comparison.
    Bytes out(c.rowLength ? c.rowLength : c.want.size(), 0xEE);
    const auto result = decode(c.in, out);
    if (c.problem) {
        ASSERT_NE(result.problem, nullptr);
        // Only a part of the message is compared, so its wording can change around that part.
        EXPECT_NE(std::string(result.problem).find(c.problem), std::string::npos) << result.problem;
        return;
    }
    ASSERT_EQ(result.problem, nullptr) << result.problem;
    // Cutting to the produced count makes a row that came out short differ in length from the
    // wanted one.
    out.resize(result.produced);
    EXPECT_EQ(out, c.want);
}

TEST(SasRleTest, DecodesEachCommandAndStopsAtTheRowLength) {
    const Bytes letters = Text("ABCDEFGH");
    const Bytes sixtyFour = Repeat('x', 64);
    // The high half of a command byte picks the command and the low half adds to its length. 0x87
    // copies 7 + 1 = 8 bytes and 0xF2 writes 2 + 2 = 4 zeros. Where a length byte follows, the low
    // half counts in steps of 256: 0x01 0x00 copies 256 + 0 + 64 = 320 bytes, and 0x61 0x00 writes
    // 256 + 0 + 17 = 273 blanks.
    const std::vector<CodecCase> cases = {
        {"copy 1..16", Cat({0x87}, letters), letters, nullptr, 0},
        {"copy 17..32", Cat({0x90}, Repeat('q', 17)), Repeat('q', 17), nullptr, 0},
        {"copy 64 and more", Cat({0x00, 0x00}, sixtyFour), sixtyFour, nullptr, 0},
        {"copy 64 with high length bits", Cat({0x01, 0x00}, Repeat('k', 320)), Repeat('k', 320), nullptr, 0},
        {"copy 4160 and more", Cat({0x10, 0x01}, Repeat('m', 4161)), Repeat('m', 4161), nullptr, 0},
        {"copy 96..111", Cat({0x21}, Repeat('n', 97)), Repeat('n', 97), nullptr, 0},
        {"at signs 17 and more", {0x50, 0x03}, Repeat('@', 20), nullptr, 0},
        {"blanks 17 with high length bits", {0x61, 0x00}, Repeat(' ', 17 + 256), nullptr, 0},
        {"zeros 2..17", {0xF2}, Repeat(0, 4), nullptr, 0},
        {"blanks 2..17", {0xE3}, Repeat(' ', 5), nullptr, 0},
        {"at signs 2..17", {0xD0}, Repeat('@', 2), nullptr, 0},
        {"one byte 3..18", {0xC1, 0x99}, Repeat(0x99, 4), nullptr, 0},
        {"blanks 17 and more", {0x60, 0x01}, Repeat(' ', 18), nullptr, 0},
        {"zeros 17 and more", {0x70, 0x00}, Repeat(0, 17), nullptr, 0},
        {"one byte 18 and more", {0x40, 0x02, 'z'}, Repeat('z', 20), nullptr, 0},
        {"commands in sequence", Cat(Cat({0x87}, letters), {0xF2, 0xD0}),
         Cat(Cat(letters, Repeat(0, 4)), Repeat('@', 2)), nullptr, 0},
        // Short runs inside a long row, whose words reach past the run, and one at the row's end.
        {"short runs in a long row",
         Cat(Cat(Cat({0x82, 'a', 'b', 'c', 0xE3, 0xC0, 'z', 0x82, 'd', 'e', 'f'}, {0x8F}), Repeat('p', 16)),
             {0xF2, 0x81, 'g', 'h'}),
         Cat(Cat(Cat(Text("abc     zzzdef"), Repeat('p', 16)), Repeat(0, 4)), Text("gh")), nullptr, 0},
        {"unknown command", {0x30}, {}, "unknown", 8},
        {"literal cut short", {0x88, 'a', 'b'}, {}, "ends inside", 9},
        {"command cut short", {0x60}, {}, "ends inside", 32},
        {"run past the row", {0xF5}, {}, "past the row length", 3},
        {"literal past the row", Cat({0x87}, letters), {}, "past the row length", 4},
    };
    // In the failing cases only one limit is broken at a time. 0x88 asks for 9 bytes and the row
    // has room for 9, but the input holds 2, so the input is at fault. 0xF5 is complete but makes
    // 7 zeros for a row of 3.
    for (const auto& c : cases) Check(sas::detail::RleDecompress, c);
}

TEST(SasRdcTest, DecodesRunsAndBackReferencesWithinTheRow) {
    // The first two bytes are control bits, highest first: 0 announces a literal byte, 1 a
    // command. 0x10 0x00 thus means three literals and then a command. Short run 0x02 'z' repeats
    // z 2 + 3 = 5 times; long run 0x10 0x01 'q' repeats q 0 + 16 * 1 + 19 = 35 times. 0x30 0x00
    // copies 3 bytes from 3 back. 0x20 0x00 0x00 copies 16 from 3 back, so it reads bytes it has
    // just written, and "abc" grows to 19 characters.
    const std::vector<CodecCase> cases = {
        {"literals only", Cat({0x00, 0x00}, Text("abc")), Text("abc"), nullptr, 0},
        {"short run", {0x80, 0x00, 0x02, 'z'}, Repeat('z', 5), nullptr, 0},
        {"long run", {0x80, 0x00, 0x10, 0x01, 'q'}, Repeat('q', 35), nullptr, 0},
        {"short back reference", Cat(Cat({0x10, 0x00}, Text("abc")), {0x30, 0x00}), Text("abcabc"), nullptr, 0},
        {"long, overlapping back reference", Cat(Cat({0x10, 0x00}, Text("abc")), {0x20, 0x00, 0x00}),
         Text("abcabcabcabcabcabca"), nullptr, 0},
        {"reference before the row", {0x80, 0x00, 0x30, 0x00}, {}, "before its start", 8},
        {"run past the row", {0x80, 0x00, 0x02, 'z'}, {}, "past the row length", 4},
        {"control word cut short", {0x80}, {}, "ends inside", 4},
        {"run cut short", {0x80, 0x00, 0x10, 0x01}, {}, "ends inside", 64},
    };
    // The reference that fails stands first in its row, where nothing has been produced yet, so 3
    // bytes back lies before the start.
    for (const auto& c : cases) Check(sas::detail::RdcDecompress, c);
}

TEST(SasNumbersTest, WidensTruncatedNumbersExactlyInBothByteOrders) {
    struct Case {
        const char* name;
        Bytes stored;
        bool little;
        std::uint64_t wantBits;
    };
    // A shortened number keeps the high bytes of the double, and the missing low bytes become
    // zero. In little-endian order the high bytes come last: 00 F0 3F is 0x3FF0 followed by zeros,
    // which is 1.0.
    const std::vector<Case> cases = {
        {"8 bytes, little-endian 1.5", {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, true, 0x3FF8000000000000},
        {"3 bytes, little-endian 1.0", {0x00, 0xF0, 0x3F}, true, 0x3FF0000000000000},
        {"4 bytes, big-endian -2.0", {0xC0, 0x00, 0x00, 0x00}, false, 0xC000000000000000},
        {"5 bytes keep their bits", {0x40, 0x09, 0x21, 0xFB, 0x54}, false, 0x400921FB54000000},
        {"7 bytes, little-endian", {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}, true, 0x7766554433221100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double value = 0;
        ASSERT_TRUE(sas::detail::DecodeNumber(c.stored.data(), c.stored.size(), c.little, value));
        // The bits are compared, not the values, so that a rounding in the last place cannot pass.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(value), c.wantBits);
    }
}

TEST(SasNumbersTest, EverySasMissingValueIsMissing) {
    // ., ._ and .A to .Z differ in the byte after the all-ones exponent.
    std::vector<std::uint8_t> kinds = {0xD1, 0xD2};
    // These are the inverted ASCII letters: A is 0x41 and gives 0xBE, Z is 0x5A and gives 0xA5.
    // The loop adds 26 kinds to the two above.
    for (std::uint8_t k = 0xBE; k >= 0xA5; --k) kinds.push_back(k);
    for (const std::uint8_t kind : kinds) {
        // Width 3 is the least that still holds the byte telling the kinds apart.
        for (std::size_t width = 3; width <= 8; ++width) {
            Bytes big(width, 0);
            big[0] = 0xFF;
            big[1] = 0xFF;
            big[2] = kind;
            // The same number in the other byte order is simply the bytes reversed, at any width.
            Bytes little(big.rbegin(), big.rend());
            double value = 42;
            EXPECT_FALSE(sas::detail::DecodeNumber(big.data(), width, false, value)) << int(kind) << " " << width;
            EXPECT_FALSE(sas::detail::DecodeNumber(little.data(), width, true, value)) << int(kind) << " " << width;
            // 42 was put in beforehand: a missing value is reported by the result alone and must
            // leave the caller's variable untouched.
            EXPECT_EQ(value, 42);
        }
    }
}

// ASCII texts are widened in pieces of 16, 8 and 4 bytes, the last piece
// overlapping the one before: every length, with a byte outside ASCII in every place.
TEST(SasTextWideningTest, WidensEveryLengthAndRefusesAByteOutsideAsciiAnywhere) {
    for (std::size_t length = 0; length <= 40; ++length) {
        for (std::size_t outside = 0; outside <= length; ++outside) {  // length: none outside
            std::string bytes;
            // Each place gets a character of its own, 0x20 + i, so a piece written at the wrong
            // offset shows up. The byte outside ASCII is 0x80 + i, which has its top bit set at
            // every place up to 39.
            for (std::size_t i = 0; i < length; ++i) bytes += static_cast<char>(i == outside ? 0x80 + i : 0x20 + i);
            // Two extra characters stand guard behind the text. They are checked whether the text
            // is widened or refused.
            std::u16string out(length + 2, u'#');
            const bool widened = sas::detail::WidenAsciiBytes(bytes.data(), length, out.data());
            SCOPED_TRACE("length " + std::to_string(length) + ", outside at " + std::to_string(outside));
            EXPECT_EQ(out.substr(length), u"##");  // nothing written past the text
            if (outside < length) {
                // After a refusal, what stands in the first `length` characters is left open; only
                // the guard is checked.
                EXPECT_FALSE(widened);
                continue;
            }
            ASSERT_TRUE(widened);
            EXPECT_EQ(out.substr(0, length), std::u16string(bytes.begin(), bytes.end()));
        }
    }
}

}  // namespace

namespace {

// 64-bit signatures as the corpus files hold them, and 4 bytes of a signature
// followed by anything else, as a row stored as it is may begin.
TEST(SasSignaturesTest, In64BitFilesASignatureIsEightBytes) {
    using sas::detail::SubheaderKind;
    struct Case {
        bool little;
        std::vector<std::uint8_t> bytes;
        SubheaderKind kind;
    };
    // The second four bytes decide as much as the first. FD FF FF FF followed by FF four times is
    // ColumnText, but followed by 41 42 43 44 it is Unknown, so row data that happens to begin
    // like a signature is not taken for one. The accepted second half also depends on byte order:
    // for RowSize it is zeros in little-endian and FF FF FB FE in big-endian.
    const std::vector<Case> cases = {
        {true, {0xF7, 0xF7, 0xF7, 0xF7, 0, 0, 0, 0}, SubheaderKind::RowSize},
        {true, {0xF6, 0xF6, 0xF6, 0xF6, 0, 0, 0, 0}, SubheaderKind::ColumnSize},
        {true, {0x00, 0xFC, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, SubheaderKind::Counts},
        {true, {0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, SubheaderKind::ColumnText},
        {true, {0xFD, 0xFF, 0xFF, 0xFF, 0x41, 0x42, 0x43, 0x44}, SubheaderKind::Unknown},
        {true, {0xF7, 0xF7, 0xF7, 0xF7, 0xFF, 0xFF, 0xFF, 0xFF}, SubheaderKind::Unknown},
        {true, {0xFF, 0xFF, 0xFF, 0xFF, 0x20, 0x20, 0x20, 0x20}, SubheaderKind::Unknown},
        {false, {0xF7, 0xF7, 0xF7, 0xF7, 0xFF, 0xFF, 0xFB, 0xFE}, SubheaderKind::RowSize},
        {false, {0xF6, 0xF6, 0xF6, 0xF6, 0xFF, 0xFF, 0xFB, 0xFE}, SubheaderKind::ColumnSize},
        {false, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD}, SubheaderKind::ColumnText},
        {false, {0xFF, 0xFF, 0xFF, 0xFD, 0x41, 0x42, 0x43, 0x44}, SubheaderKind::Unknown},
    };
    for (const Case& c : cases) {
        sas::detail::Header header;
        // The flag asks for the eight-byte comparison; the byte order then comes from the case.
        header.wide = true;
        header.little = c.little;
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(sas::detail::Classify(c.bytes, header), c.kind);
    }
}

}  // namespace
