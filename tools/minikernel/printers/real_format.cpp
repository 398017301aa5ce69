#include "printers/real_format.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace minikernel {
namespace {

// Below 2^53 every integer is a double and neighbours are at most 1 apart, so an
// integral value's shortest digits are its own, less trailing zeros.
constexpr double twoTo53 = 9007199254740992.0;
// Below 2^50 the doubles that read back as one value span less than a quarter,
// so m / 10^k is the only k-decimal number that reads back as it.
constexpr double twoTo50 = 1125899906842624.0;
// The most decimals the fast path tries; values with more go to std::to_chars.
constexpr std::size_t mostDecimals = 9;
constexpr double powersOfTen[mostDecimals + 1] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// Length of the scientific form of a number of that many significant digits
// whose exponent has two digits (d.ddde+XX).
constexpr std::size_t ScientificSize(std::size_t significant) {
    return significant + (significant > 1 ? 1 : 0) + 4;
}

constexpr std::uint64_t wholePowersOfTen[] = {1,
                                              10,
                                              100,
                                              1000,
                                              10000,
                                              100000,
                                              1000000,
                                              10000000,
                                              100000000,
                                              1000000000,
                                              10000000000,
                                              100000000000,
                                              1000000000000,
                                              10000000000000,
                                              100000000000000,
                                              1000000000000000,
                                              10000000000000000,
                                              100000000000000000,
                                              1000000000000000000,
                                              10000000000000000000u};

// Digits of n.
std::size_t DigitCount(std::uint64_t n) {
    // bit_width * log10(2), then one correction.
    const auto estimate = static_cast<std::size_t>((std::bit_width(n | 1) * 1233) >> 12);
    return estimate + ((n | 1) >= wholePowersOfTen[estimate] ? 1 : 0);
}

// The digits are written eight at a time, in the byte lanes of one word: a
// multiplication by a constant splits every lane in two at once (four digits in
// two, two in one). The first digit is the lowest byte, as a little-endian word
// stores it.
static_assert(std::endian::native == std::endian::little, "digits are stored as little-endian words");

// The eight digits of n < 10^8, leading zeros and all.
std::uint64_t EightDigits(std::uint64_t n) {
    const std::uint64_t upper = n / 10000;
    // Two lanes of 32 bits, each below 10^4, the first digits in the lower: split
    // into hundreds (v 10486 / 2^20 is v / 100, rounded down, below 10^4) and the rest.
    std::uint64_t lanes = upper | (n - upper * 10000) << 32;
    const std::uint64_t hundreds = ((lanes * 10486) >> 20) & 0x0000007F0000007F;
    lanes = (lanes - hundreds * 100) << 16 | hundreds;
    // Four lanes of 16 bits, each below 100: into tens (v 103 / 2^10 is v / 10 below 100) and units.
    const std::uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000F;
    lanes = (lanes - tens * 10) << 8 | tens;
    return lanes | 0x3030303030303030;
}

void StoreWord(char* to, std::uint64_t word) {
    std::memcpy(to, &word, 8);
}

// The `count` digits of n (count is DigitCount(n), at most 17) from `to` on; what
// is written past them, up to to + 8, is not theirs. Against two digits at a time
// from a table of pairs, 17 digits take 40 instructions instead of 110 (callgrind).
void WriteDigits(std::uint64_t n, std::size_t count, char* to) {
    if (count <= 8) {
        StoreWord(to, EightDigits(n) >> (8 * (8 - count)));
        return;
    }
    const std::uint64_t high = n / 100000000;
    const std::uint64_t low = n - high * 100000000;
    if (count <= 16) {
        StoreWord(to, EightDigits(high) >> (8 * (16 - count)));
        StoreWord(to + count - 8, EightDigits(low));
        return;
    }
    const std::uint64_t top = high / 100000000;
    to[0] = static_cast<char>('0' + top);
    StoreWord(to + 1, EightDigits(high - top * 100000000));
    StoreWord(to + 9, EightDigits(low));
}

// n, below 2^54, with its sign; returns the length.
std::size_t WriteWhole(std::uint64_t n, bool negative, char* text) {
    const std::size_t digits = DigitCount(n);
    if (negative) {
        *text++ = '-';
    }
    WriteDigits(n, digits, text);
    return digits + (negative ? 1 : 0);
}

// magnitude integral and below 2^53; 0 when to_chars would pick the scientific form.
std::size_t ShortestIntegral(std::uint64_t whole, bool negative, char* text) {
    // Scientific form is shorter only with more than four trailing zeros (1e+05, 1.2e+07).
    if (whole % 10000 == 0 && whole != 0) {
        const std::size_t digits = DigitCount(whole);
        std::size_t significant = digits;
        for (std::uint64_t rest = whole; rest % 10 == 0; rest /= 10) {
            --significant;
        }
        // The integer has at most 16 digits, so its exponent has two.
        if (ScientificSize(significant) < digits) {
            return 0;
        }
    }
    return WriteWhole(whole, negative, text);
}

// Step trailing zeros off m, and as many decimals, if m has them and a decimal stays.
template <std::size_t Step>
void DropTrailingZeros(std::uint64_t& m, std::size_t& decimals) {
    constexpr std::uint64_t power = wholePowersOfTen[Step];
    if (decimals > Step && m % power == 0) {
        m /= power;
        decimals -= Step;
    }
}

// Whether magnitude is m / 10^k for some k up to `most`, with m below 2^50; m and
// k the smallest such.
bool AsDecimal(double magnitude, std::size_t most, std::uint64_t& m, std::size_t& decimals) {
    // A number of k decimals also has K >= k decimals (m 10^(K-k) / 10^K): one test at
    // the most decimals that keep m below 2^50 finds every k up to there.
    decimals = most;
    double scaled = magnitude * powersOfTen[decimals];
    while (scaled >= twoTo50) {
        if (--decimals == 0) {
            return false;
        }
        scaled = magnitude * powersOfTen[decimals];
    }
    m = static_cast<std::uint64_t>(scaled + 0.5);
    // If magnitude is m / 10^k rounded, scaled is m within two roundings, less than
    // scaled 2^-51 apart: a value farther off is no such decimal, and the division
    // below (its latency is a third of this function's time) is spared for it.
    if (std::fabs(scaled - static_cast<double>(m)) > scaled * 0x1p-50) {
        return false;
    }
    // m and 10^k are exact, and division rounds correctly: m / 10^k reads back as magnitude.
    if (static_cast<double>(m) / powersOfTen[decimals] != magnitude) {
        return false;
    }
    // Trailing zeros off, in halving steps; magnitude is not integral, so a decimal stays.
    // Each step's divisor is a constant: a multiplication, not a division instruction.
    DropTrailingZeros<8>(m, decimals);
    DropTrailingZeros<4>(m, decimals);
    DropTrailingZeros<2>(m, decimals);
    DropTrailingZeros<1>(m, decimals);
    return true;
}

// The digits are written for `decimals` of them after the point, at most 27: in
// fixed notation, or 0 when to_chars would write the scientific form, which is
// shorter. Writes no farther than text + 35.
std::size_t WriteFixed(std::uint64_t digits, std::size_t decimals, bool negative, char* text) {
    const std::size_t significant = DigitCount(digits);
    if (negative) {
        *text++ = '-';
    }
    const std::size_t sign = negative ? 1 : 0;
    if (significant <= decimals) {
        // 0.000ddd: the exponent is -k at most, so two digits.
        if (ScientificSize(significant) < 2 + decimals) {
            return 0;
        }
        // Zeros up to the digits, which end at the end.
        std::memset(text, '0', 32);
        text[1] = '.';
        WriteDigits(digits, significant, text + 2 + decimals - significant);
        return sign + 2 + decimals;
    }
    // All the digits, then those after the point (at most 16) one place on, for the point.
    const std::size_t wholeDigits = significant - decimals;
    WriteDigits(digits, significant, text);
    char after[16];
    std::memcpy(after, text + wholeDigits, 16);
    std::memcpy(text + wholeDigits + 1, after, 16);
    text[wholeDigits] = '.';
    return sign + significant + 1;
}

// A non-integral magnitude below 2^53 that is m / 10^k for some k up to mostDecimals,
// written in fixed notation; 0 when there is no such m or to_chars would write it otherwise.
std::size_t ShortestDecimal(double magnitude, bool negative, char* text) {
    std::uint64_t m = 0;
    std::size_t decimals = 0;
    // Most such numbers in data have a few decimals: the cheaper test first.
    if (!AsDecimal(magnitude, mostDecimals, m, decimals)) {
        return 0;
    }
    return WriteFixed(m, decimals, negative, text);
}

__extension__ using Wide = unsigned __int128;

constexpr auto powersOfFive = [] {
    std::array<std::uint64_t, 28> powers{};
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i) {
        powers[i] = powers[i - 1] * 5;
    }
    return powers;
}();

// The shortest digits of a non-integral magnitude from 1e-10 to 2^49, found in exact
// integer arithmetic: the decimals strictly inside the interval of numbers that read
// back as magnitude, the fewest digits, the one nearest to it. Wherever to_chars could
// decide otherwise (an interval end that is itself such a decimal, two nearest ones,
// the narrower interval below a power of two) it is left to to_chars: 0.
std::size_t ShortestExact(double magnitude, bool negative, char* text) {
    const auto representation = std::bit_cast<std::uint64_t>(magnitude);
    // magnitude = mantissa 2^exponent, mantissa of 53 bits (magnitude is normal).
    const std::uint64_t mantissa = (representation & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int exponent = static_cast<int>(representation >> 52) - 1075;
    if (mantissa == (std::uint64_t{1} << 52)) {
        return 0;
    }
    // N = magnitude 10^k lies in [10^17, 2 10^18): room for every digit that can matter.
    // floor(log10 of 2^(exponent + 52)), give or take one: N keeps its room.
    const int leading = ((exponent + 52) * 1233) >> 12;
    const int k = 17 - leading;
    if (k < 1 || k > 27) {
        return 0;
    }
    // N = mantissa 5^k 2^(exponent + k) = twice / 2^shift. Over the range, shift is
    // 2 to 60 or so: every shift of a 128-bit number below is one of its two words,
    // or both into one, in 64-bit arithmetic. The arithmetic of 128 bits with shifts
    // of any size took 240 instructions a value, this 130 (callgrind).
    const int shift = 1 - (exponent + k);
    if (shift < 2 || shift > 63) {
        return 0;
    }
    const std::uint64_t fivePower = powersOfFive[static_cast<std::size_t>(k)];
    const Wide twice = static_cast<Wide>(2 * mantissa) * fivePower;
    // The interval, in units of 2^-shift: twice -+ 5^k, half a unit in the last place.
    const Wide low = twice - fivePower;
    const Wide high = twice + fivePower;
    // v / 2^shift, rounded down, which is below 2^62 for each of these.
    const auto down = [shift](Wide v) {
        return static_cast<std::uint64_t>(v) >> shift | static_cast<std::uint64_t>(v >> 64) << (64 - shift);
    };
    const std::uint64_t fractionMask = (std::uint64_t{1} << shift) - 1;
    const std::uint64_t lowWhole = down(low);
    const bool lowIsWhole = (static_cast<std::uint64_t>(low) & fractionMask) == 0;
    const std::uint64_t highWhole = down(high);
    const bool highIsWhole = (static_cast<std::uint64_t>(high) & fractionMask) == 0;
    // The whole numbers strictly inside.
    const std::uint64_t first = lowWhole + 1;
    const std::uint64_t last = highIsWhole ? highWhole - 1 : highWhole;
    if (last < first) {
        return 0;
    }
    // The most trailing zeros a number inside can have: a multiple of 10^j inside for
    // every j up to there, for none beyond. The multiples of 10^j inside are 10^j q for
    // q from ceil(first / 10^j) to floor(last / 10^j), and both bounds, like N's
    // quotient, follow from those of j - 1 by a division by the constant 10: this
    // takes two or three multiplications where a search over the powers of ten took
    // five divisions, whose latency was a fifth of the formatting's time.
    // N = whole + fraction 2^-shift.
    const std::uint64_t whole = down(twice);
    const std::uint64_t fraction = static_cast<std::uint64_t>(twice) & fractionMask;
    std::size_t zeros = 0;
    std::uint64_t spacing = 1;
    std::uint64_t wholeQuotient = whole;  // floor(whole / spacing)
    for (std::uint64_t lowest = first, highest = last;; ++zeros) {
        lowest = (lowest + 9) / 10;
        highest /= 10;
        if (lowest > highest) {
            break;
        }
        spacing *= 10;
        wholeQuotient /= 10;
    }
    // Seldom whole: the divisions only then.
    if ((lowIsWhole && lowWhole % spacing == 0) || (highIsWhole && highWhole % spacing == 0)) {
        return 0;
    }
    // The multiple of the spacing nearest to N. What N is past wholeQuotient spacing,
    // wholeRest + fraction 2^-shift, less half the spacing, has the sign of
    // excess 2^(shift - 1) + fraction, with excess = 2 wholeRest - spacing and the
    // fraction below 2^shift.
    const std::uint64_t wholeRest = whole - wholeQuotient * spacing;
    const auto excess = static_cast<std::int64_t>(2 * wholeRest) - static_cast<std::int64_t>(spacing);
    const std::uint64_t halfUnit = std::uint64_t{1} << (shift - 1);
    if ((excess == 0 && fraction == 0) || (excess == -1 && fraction == halfUnit)) {
        return 0;
    }
    const bool up = excess >= 0 || (excess == -1 && fraction > halfUnit);
    const std::uint64_t nearestQuotient = wholeQuotient + (up ? 1 : 0);
    const std::uint64_t nearest = nearestQuotient * spacing;
    if (nearest < first || nearest > last || static_cast<std::size_t>(k) <= zeros) {
        return 0;
    }
    return WriteFixed(nearestQuotient, static_cast<std::size_t>(k) - zeros, negative, text);
}

// The fast forms, or to_chars for the rest. What they buy, on sasgen --bench data in
// --format csv: 455 M instead of 538 M instructions in the kernel for 100,000 rows
// (callgrind), 0.61-0.67 s instead of 0.67-0.72 s of its CPU for 1,000,000 (a shared
// two-core machine, four runs each).
std::size_t Shortest(double value, double magnitude, bool negative, char* text) {
    if (magnitude < twoTo53) {
        const auto whole = static_cast<std::uint64_t>(magnitude);
        std::size_t size = 0;
        if (static_cast<double>(whole) == magnitude) {
            size = ShortestIntegral(whole, negative, text);
        } else if (!(size = ShortestDecimal(magnitude, negative, text)) && magnitude >= 1e-10) {
            size = ShortestExact(magnitude, negative, text);
        }
        if (size > 0) {
            return size;
        }
    }
    const auto result = std::to_chars(text, text + realTextSize, value);
    return static_cast<std::size_t>(result.ptr - text);
}

}  // namespace

std::size_t FormatRealShortest(double value, char* text) {
    return Shortest(value, std::fabs(value), std::signbit(value), text);
}

std::size_t FormatRealNumber(double value, char* text) {
    if (!std::isfinite(value)) {
        return 0;
    }
    const double magnitude = std::fabs(value);
    const bool negative = std::signbit(value);
    if (magnitude <= twoTo53) {
        const auto whole = static_cast<std::uint64_t>(magnitude);
        if (static_cast<double>(whole) == magnitude) {
            return WriteWhole(whole, negative, text);
        }
    }
    return Shortest(value, magnitude, negative, text);
}

std::size_t FormatRealInputForm(double value, char* text) {
    if (std::isnan(value)) {
        std::memcpy(text, "Indeterminate", 13);
        return 13;
    }
    if (std::isinf(value)) {
        const char* form = value > 0 ? "Infinity" : "-Infinity";
        const std::size_t size = std::strlen(form);
        std::memcpy(text, form, size);
        return size;
    }
    char digits[realTextSize];
    const std::size_t size = FormatRealShortest(value, digits);
    const char* exponent = static_cast<const char*>(std::memchr(digits, 'e', size));
    const std::size_t mantissaSize = exponent != nullptr ? static_cast<std::size_t>(exponent - digits) : size;

    std::size_t at = 0;
    std::memcpy(text, digits, mantissaSize);
    at += mantissaSize;
    if (std::memchr(digits, '.', mantissaSize) == nullptr) {
        text[at++] = '.';
    }
    if (exponent != nullptr) {
        text[at++] = '*';
        text[at++] = '^';
        const char* p = exponent + 1;
        const char* end = digits + size;
        if (*p == '-') {
            text[at++] = '-';
        }
        if (*p == '-' || *p == '+') {
            ++p;
        }
        while (p + 1 < end && *p == '0') {
            ++p;
        }
        while (p < end) {
            text[at++] = *p++;
        }
    }
    return at;
}

}  // namespace minikernel
