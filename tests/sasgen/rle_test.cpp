// The writer's run-length encoder against the reader's decoder: every row comes
// back as it went in, in the fewest bytes the commands it writes allow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/rle.h"
#include "src/rle.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Parentheses choose the constructor for n copies; braces would be read as a list of two elements.
Bytes repeat(std::uint8_t byte, std::size_t n) {
    return Bytes(n, byte);
}
// Letters with no two alike in a row: nothing to run-length encode.
Bytes literal(std::size_t n) {
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>('A' + i % 26);
    return out;
}
// Taking a by value lets it be extended and returned without changing the caller's row.
Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SasgenRleTest, RowsComeBackInTheFewestBytes) {
    struct Case {
        const char* name;
        Bytes row;
        // Expected packed size, written as the command bytes plus the literal bytes that follow
        // them.
        std::size_t encoded;
    };
    // 5000 letters need two long commands, 2 + 4159 and 2 + 841 bytes. 4113 blanks are a run of
    // 4112 in 2 bytes and one blank as a literal in 1 + 1. The last row adds up to 13: 5 letters
    // in 6 bytes, 30 blanks in 2, seven q in 2, 2 letters in 3.
    const std::vector<Case> cases = {
        {"empty row", {}, 0},
        {"short literal", literal(3), 1 + 3},
        {"literal of 64, one command", literal(64), 1 + 64},
        {"literal of 65, the long command", literal(65), 2 + 65},
        {"literal longer than one command", literal(5000), 2 + 4159 + 2 + 841},
        {"two blanks", repeat(' ', 2), 1},
        {"17 blanks, the short command", repeat(' ', 17), 1},
        {"18 blanks, the long command", repeat(' ', 18), 2},
        {"4112 blanks, the longest run", repeat(' ', 4112), 2},
        {"4113 blanks, a run and a literal", repeat(' ', 4113), 2 + 2},
        {"zeros", repeat(0, 300), 2},
        {"at signs", repeat('@', 300), 2},
        {"two of another byte stay literal", repeat('x', 2), 1 + 2},
        {"18 of another byte, one run", repeat('x', 18), 2},
        {"19 of another byte, a run and a literal", repeat('x', 19), 2 + 2},
        {"runs among literals", cat(cat(literal(5), repeat(' ', 30)), cat(repeat('q', 7), literal(2))), 6 + 2 + 2 + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes packed;
        sasgen::rle_compress(c.row, packed);
        EXPECT_EQ(packed.size(), c.encoded);
        // No row contains 0xEE, so a byte the decoder leaves unwritten shows up in the comparison
        // below.
        Bytes back(c.row.size(), 0xEE);
        const auto result = sas::detail::RleDecompress(packed, back);
        // Stops this test at the first row that fails to decode, since its size and bytes would
        // mean nothing.
        ASSERT_EQ(result.problem, nullptr) << result.problem;
        EXPECT_EQ(result.produced, c.row.size());
        EXPECT_EQ(back, c.row);
    }
}

}  // namespace
