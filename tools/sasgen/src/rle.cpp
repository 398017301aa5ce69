#include "rle.h"

#include <algorithm>

namespace sasgen {
namespace {

// Control byte: command in the high nibble, a length in the low one.
enum Command : std::uint8_t {
    kCopy64 = 0x00,         // next byte + 64 literal bytes follow
    kInsertBlank17 = 0x60,  // next byte + 17 blanks
    kInsertZero17 = 0x70,   // next byte + 17 NULs
    kCopy1 = 0x80,          // nibble + 1 literal bytes
    kCopy17 = 0x90,
    kCopy33 = 0xA0,
    kCopy49 = 0xB0,
    kInsertByte3 = 0xC0,   // nibble + 3 copies of the next byte
    kInsertAt2 = 0xD0,     // nibble + 2 '@'
    kInsertBlank2 = 0xE0,  // nibble + 2 blanks
    kInsertZero2 = 0xF0,   // nibble + 2 NULs
};

constexpr std::size_t kLongestLiteral = 64 + 255;
constexpr std::size_t kLongestLongRun = 17 + 255;

bool has_own_command(std::uint8_t b) {
    return b == ' ' || b == 0 || b == '@';
}

std::size_t longest_run(std::uint8_t b) {
    if (b == ' ' || b == 0) return kLongestLongRun;
    if (b == '@') return 17;
    return 18;
}

void put_literal(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out) {
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), kLongestLiteral);
        if (n > 64) {
            out.push_back(kCopy64);
            out.push_back(static_cast<std::uint8_t>(n - 64));
        } else if (n >= 49) {
            out.push_back(static_cast<std::uint8_t>(kCopy49 | (n - 49)));
        } else if (n >= 33) {
            out.push_back(static_cast<std::uint8_t>(kCopy33 | (n - 33)));
        } else if (n >= 17) {
            out.push_back(static_cast<std::uint8_t>(kCopy17 | (n - 17)));
        } else {
            out.push_back(static_cast<std::uint8_t>(kCopy1 | (n - 1)));
        }
        out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        bytes = bytes.subspan(n);
    }
}

void put_run(std::uint8_t b, std::size_t n, std::vector<std::uint8_t>& out) {
    if (b == ' ' || b == 0) {
        if (n <= 17) {
            out.push_back(static_cast<std::uint8_t>((b == ' ' ? kInsertBlank2 : kInsertZero2) | (n - 2)));
        } else {
            out.push_back(b == ' ' ? kInsertBlank17 : kInsertZero17);
            out.push_back(static_cast<std::uint8_t>(n - 17));
        }
    } else if (b == '@') {
        out.push_back(static_cast<std::uint8_t>(kInsertAt2 | (n - 2)));
    } else {
        out.push_back(static_cast<std::uint8_t>(kInsertByte3 | (n - 3)));
        out.push_back(b);
    }
}

}  // namespace

void rle_compress(std::span<const std::uint8_t> row, std::vector<std::uint8_t>& out) {
    out.clear();
    std::size_t literal_start = 0;
    std::size_t i = 0;
    while (i < row.size()) {
        const std::uint8_t b = row[i];
        const std::size_t limit = std::min(longest_run(b), row.size() - i);
        std::size_t run = 1;
        while (run < limit && row[i + run] == b) ++run;
        // Two blanks cost one control byte either way; a run of two other bytes does not pay.
        if (run >= (has_own_command(b) ? 2u : 3u)) {
            put_literal(row.subspan(literal_start, i - literal_start), out);
            put_run(b, run, out);
            literal_start = i + run;
        }
        i += run;
    }
    put_literal(row.subspan(literal_start), out);
}

}  // namespace sasgen
