#include "printers/real_format.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
[[gnu::always_inline]] inline std::uint64_t EightDigits(std::uint64_t n) {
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

// The four digits of n < 10^4 in the same way, in the lanes of a 32-bit word.
std::uint32_t FourDigits(std::uint32_t n) {
    // n 5243 / 2^19 is n / 100, rounded down, below 10^4.
    const std::uint32_t hundreds = (n * 5243) >> 19;
    std::uint32_t lanes = hundreds | (n - hundreds * 100) << 16;
    const std::uint32_t tens = ((lanes * 103) >> 10) & 0x000F000F;
    lanes = (lanes - tens * 10) << 8 | tens;
    return lanes | 0x30303030;
}

void StoreWord(char* to, std::uint64_t word) {
    std::memcpy(to, &word, 8);
}

#if defined(__SSE2__)

// The sixteen digits of high 10^8 + low (each below 10^8) in the byte lanes of an
// SSE2 register, split as EightDigits splits eight, both halves at once: 16 digits
// in 30 instructions, not 60.
[[gnu::always_inline]] inline __m128i SixteenDigits(std::uint64_t high, std::uint64_t low) {
    const __m128i eights = _mm_set_epi64x(static_cast<long long>(low), static_cast<long long>(high));
    // In each 64-bit lane, v / 10^4 as v 3518437209 / 2^45, rounded down, below 10^8.
    const __m128i uppers = _mm_srli_epi64(_mm_mul_epu32(eights, _mm_set1_epi64x(3518437209)), 45);
    const __m128i lowers = _mm_sub_epi32(eights, _mm_mul_epu32(uppers, _mm_set1_epi64x(10000)));
    // Four lanes of 32 bits below 10^4, the first digits lower, each in its lower 16 bits:
    // into hundreds, v 5243 / 2^19, and the rest.
    const __m128i fours = _mm_or_si128(uppers, _mm_slli_epi64(lowers, 32));
    const __m128i hundreds = _mm_srli_epi16(_mm_mulhi_epu16(fours, _mm_set1_epi16(5243)), 3);
    const __m128i twos = _mm_or_si128(
        hundreds, _mm_slli_epi32(_mm_sub_epi16(fours, _mm_mullo_epi16(hundreds, _mm_set1_epi16(100))), 16));
    // Eight lanes of 16 bits below 100: into tens, v 103 2^6 / 2^16, and units.
    const __m128i tens = _mm_mulhi_epu16(twos, _mm_set1_epi16(103 << 6));
    const __m128i ones =
        _mm_or_si128(tens, _mm_slli_epi16(_mm_sub_epi16(twos, _mm_mullo_epi16(tens, _mm_set1_epi16(10))), 8));
    return _mm_add_epi8(ones, _mm_set1_epi8('0'));
}

#endif

// The `count` digits of n (count is DigitCount(n), at most 17) from `to` on; what
// is written past them, up to to + 8, is not theirs. Against two digits at a time
// from a table of pairs, 17 digits take 45 instructions instead of 110 (callgrind).
// Inline, as EightDigits and WriteFixed are, a value's digits cost no call: 21 M of
// the kernel's 385 M instructions for 200,000 rows of sasgen --bench data in CSV.
[[gnu::always_inline]] inline void WriteDigits(std::uint64_t n, std::size_t count, char* to) {
    // Up to four digits (quantities, codes, many prices and scores) in half the
    // instructions of eight.
    if (count <= 4) {
        const std::uint32_t word = FourDigits(static_cast<std::uint32_t>(n)) >> (8 * (4 - count));
        std::memcpy(to, &word, 4);
        return;
    }
    if (count <= 8) {
        StoreWord(to, EightDigits(n) >> (8 * (8 - count)));
        return;
    }
    const std::uint64_t high = n / 100000000;
    const std::uint64_t low = n - high * 100000000;
#if defined(__SSE2__)
    if (count <= 16) {
        // The last `count` of the sixteen, as two words that overlap.
        char sixteen[16];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sixteen), SixteenDigits(high, low));
        std::memcpy(to, sixteen + 16 - count, 8);
        std::memcpy(to + count - 8, sixteen + 8, 8);
        return;
    }
    const std::uint64_t top = high / 100000000;
    to[0] = static_cast<char>('0' + top);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 1), SixteenDigits(high - top * 100000000, low));
#else
    if (count <= 16) {
        StoreWord(to, EightDigits(high) >> (8 * (16 - count)));
        StoreWord(to + count - 8, EightDigits(low));
        return;
    }
    const std::uint64_t top = high / 100000000;
    to[0] = static_cast<char>('0' + top);
    StoreWord(to + 1, EightDigits(high - top * 100000000));
    StoreWord(to + 9, EightDigits(low));
#endif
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

// Whether magnitude is m / 10^k for some k up to Most, with m below 2^50; m and
// k the smallest such.
template <std::size_t Most>
bool AsDecimal(double magnitude, std::uint64_t& m, std::size_t& decimals) {
    constexpr std::size_t most = Most;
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
    // Signed conversions, as below 2^50 they can be: one instruction each.
    const auto rounded = static_cast<std::int64_t>(scaled + 0.5);
    m = static_cast<std::uint64_t>(rounded);
    // If magnitude is m / 10^k rounded, scaled is m within two roundings, less than
    // scaled 2^-51 apart: a value farther off is no such decimal, and the division
    // below (its latency is a third of this function's time) is spared for it.
    if (std::fabs(scaled - static_cast<double>(rounded)) > scaled * 0x1p-50) {
        return false;
    }
    // m and 10^k are exact, and division rounds correctly: m / 10^k reads back as magnitude.
    if (static_cast<double>(rounded) / powersOfTen[decimals] != magnitude) {
        return false;
    }
    // Trailing zeros off, in halving steps; magnitude is not integral, so a decimal stays.
    // Each step's divisor is a constant: a multiplication, not a division instruction.
    if constexpr (Most > 8) {
        DropTrailingZeros<8>(m, decimals);
    }
    DropTrailingZeros<4>(m, decimals);
    DropTrailingZeros<2>(m, decimals);
    DropTrailingZeros<1>(m, decimals);
    return true;
}

// The digits are written for `decimals` of them after the point, at most 27: in
// fixed notation, or 0 when to_chars would write the scientific form, which is
// shorter. Writes no farther than text + 35.
[[gnu::always_inline]] inline std::size_t WriteFixed(std::uint64_t digits, std::size_t decimals, bool negative,
                                                     char* text) {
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

// A non-integral magnitude below 2^53 that is m / 10^k for some k up to Most,
// written in fixed notation; 0 when there is no such m or to_chars would write it otherwise.
template <std::size_t Most>
std::size_t ShortestDecimal(double magnitude, bool negative, char* text) {
    std::uint64_t m = 0;
    std::size_t decimals = 0;
    if (!AsDecimal<Most>(magnitude, m, decimals)) {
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

// Takes the trailing zeros off m, which has at most 16 digits, and counts them into zeros.
void DropAllTrailingZeros(std::uint64_t& m, std::size_t& zeros) {
    // In halving steps, each divisor a constant: a multiplication, not a division instruction.
    if (m % 100000000 == 0) {
        m /= 100000000;
        zeros += 8;
    }
    if (m % 10000 == 0) {
        m /= 10000;
        zeros += 4;
    }
    if (m % 100 == 0) {
        m /= 100;
        zeros += 2;
    }
    if (m % 10 == 0) {
        m /= 10;
        zeros += 1;
    }
}

// ShortestExact's units: for each exponent it takes, k and the shift by which
// mantissa 5^k 2^(exponent + k) = 2 mantissa 5^k / 2^shift.
struct Units {
    int k;
    int shift;
};
constexpr Units UnitsOf(int exponent) {
    // k = -floor(exponent log10(2)), 1233 / 2^12 being log10(2) closely enough here.
    const int k = -((exponent * 1233) >> 12);
    return {k, 1 - (exponent + k)};
}
constexpr bool TakesExponent(int exponent) {
    const Units units = UnitsOf(exponent);
    return units.k >= 1 && units.k <= 27 && units.shift >= 1 && units.shift <= 63;
}
// For every exponent taken, the interval of a mantissa, 5^k / 2^(shift - 1) units
// wide, is from 1 to 10 units wide: checked here, once, not for every value.
constexpr bool IntervalsSpanOneToTenUnits() {
    for (int exponent = -1100; exponent <= 1100; ++exponent) {
        if (!TakesExponent(exponent)) {
            continue;
        }
        const Units units = UnitsOf(exponent);
        const std::uint64_t fivePower = powersOfFive[static_cast<std::size_t>(units.k)];
        if (fivePower < std::uint64_t{1} << (units.shift - 1) || fivePower / 5 >= std::uint64_t{1} << units.shift) {
            return false;
        }
    }
    return true;
}
static_assert(IntervalsSpanOneToTenUnits());

// The shortest digits of a non-integral magnitude from 1e-10 to 2^53, found in exact
// integer arithmetic: the decimals strictly inside the interval of numbers that read
// back as magnitude, the fewest digits, the one nearest to it. Where to_chars could
// decide otherwise (two nearest ones, the narrower interval below a power of two) it
// is left to to_chars: 0.
//
// The decimals are counted in units of 10^-k, k chosen for the interval to span 1 to
// 10 units: it then holds one multiple of 10 at most, which is the shortest decimal
// when there is one, and otherwise the shortest are the whole units, of which the
// nearest is N rounded. Its 128-bit numbers are shifted by less than 64 bits, each
// word apart. Against an interval of 10 to 400 units, whose shortest decimal took a
// search by powers of ten and a rounding to the nearest of its multiples, in 128-bit
// arithmetic, a 17-digit value takes 80 instructions instead of 240 (callgrind).
std::size_t ShortestExact(double magnitude, bool negative, char* text) {
    const auto representation = std::bit_cast<std::uint64_t>(magnitude);
    // magnitude = mantissa 2^exponent, mantissa of 53 bits (magnitude is normal).
    const std::uint64_t mantissa = (representation & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int exponent = static_cast<int>(representation >> 52) - 1075;
    if (mantissa == (std::uint64_t{1} << 52)) {
        return 0;
    }
    // A unit in the last place is 2^exponent: 10^k of it is from 1 to 10 units.
    // N = magnitude 10^k = mantissa 5^k 2^(exponent + k) = twice / 2^shift.
    if (!TakesExponent(exponent)) {
        return 0;
    }
    const Units units = UnitsOf(exponent);
    const int k = units.k;
    const int shift = units.shift;
    if (shift < 1 || shift > 63) {
        __builtin_unreachable();  // as TakesExponent has it: each shift below is one instruction
    }
    const std::uint64_t fivePower = powersOfFive[static_cast<std::size_t>(k)];
    const Wide twice = static_cast<Wide>(2 * mantissa) * fivePower;
    // v / 2^shift, rounded down, which is below 2^61 for each of these.
    const auto down = [shift](Wide v) { return static_cast<std::uint64_t>(v >> shift); };
    // The interval, in units of 2^-shift: twice -+ 5^k, half a unit in the last place.
    // Its ends, 5^k (2 mantissa -+ 1) / 2^shift, are odd numbers over a power of two:
    // never whole, so the whole numbers strictly inside are these.
    const std::uint64_t first = down(twice - fivePower) + 1;
    const std::uint64_t last = down(twice + fivePower);
    std::uint64_t digits = (first + 9) / 10;
    std::size_t zeros = 1;
    if (digits * 10 > last) {
        // No multiple of 10 inside: the whole number nearest to N, N = whole + fraction 2^-shift.
        const std::uint64_t whole = down(twice);
        const std::uint64_t fraction = static_cast<std::uint64_t>(twice) & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        if (fraction == half) {
            return 0;
        }
        digits = whole + (fraction > half ? 1 : 0);
        zeros = 0;
        if (digits < first || digits > last) {
            return 0;
        }
    } else {
        DropAllTrailingZeros(digits, zeros);
    }
    if (static_cast<std::size_t>(k) <= zeros) {
        return 0;
    }
    return WriteFixed(digits, static_cast<std::size_t>(k) - zeros, negative, text);
}

std::size_t ToChars(double value, char* text) {
    const auto result = std::to_chars(text, text + realTextSize, value);
    return static_cast<std::size_t>(result.ptr - text);
}

// A non-integral value of a magnitude below 2^53.
//
// Most decimal numbers in data have a few decimals: up to 4 are tried first, whose m
// has fewer zeros to take off (for 200,000 rows of sasgen --bench data, whose prices
// have two decimals and scores three, 7 M instructions fewer for those, 2 M in all).
// Up to 9 are tried only where the exact search gives up: it finds those too, and a
// value of 16 or 17 digits, which data hold as often, was tried for 9 decimals in vain
// (20 M of the kernel's 1,923 M instructions for 1,000,000 rows of sasgen --bench data).
std::size_t ShortestFraction(double value, double magnitude, bool negative, char* text) {
    if (const std::size_t size = ShortestDecimal<4>(magnitude, negative, text)) {
        return size;
    }
    if (magnitude >= 1e-10) {
        if (const std::size_t size = ShortestExact(magnitude, negative, text)) {
            return size;
        }
    }
    if (const std::size_t size = ShortestDecimal<mostDecimals>(magnitude, negative, text)) {
        return size;
    }
    return ToChars(value, text);
}

// The fast forms, or to_chars for the rest. What they buy, on sasgen --bench data in
// --format csv: 455 M instead of 538 M instructions in the kernel for 100,000 rows
// (callgrind), 0.61-0.67 s instead of 0.67-0.72 s of its CPU for 1,000,000 (a shared
// two-core machine, four runs each).
std::size_t Shortest(double value, double magnitude, bool negative, char* text) {
    if (magnitude < twoTo53) {
        const auto whole = static_cast<std::int64_t>(magnitude);
        if (static_cast<double>(whole) != magnitude) {
            return ShortestFraction(value, magnitude, negative, text);
        }
        if (const std::size_t size = ShortestIntegral(static_cast<std::uint64_t>(whole), negative, text)) {
            return size;
        }
    }
    return ToChars(value, text);
}

}  // namespace

std::size_t FormatRealShortest(double value, char* text) {
    return Shortest(value, std::fabs(value), std::signbit(value), text);
}

std::size_t FormatRealNumber(double value, char* text) {
    const double magnitude = std::fabs(value);
    const bool negative = std::signbit(value);
    // Each test once: not for NaN, nor for infinities. The conversions are signed,
    // which the magnitude fits: unsigned ones take a test and a branch more each.
    if (magnitude <= twoTo53) {
        const auto whole = static_cast<std::int64_t>(magnitude);
        if (static_cast<double>(whole) == magnitude) {
            return WriteWhole(static_cast<std::uint64_t>(whole), negative, text);
        }
        return ShortestFraction(value, magnitude, negative, text);
    }
    if (!std::isfinite(value)) {
        return 0;
    }
    return ToChars(value, text);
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
