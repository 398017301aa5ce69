// The fast paths of real number formatting, held against std::to_chars.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "printers/real_format.h"

namespace minikernel {
namespace {

// The reference for the fast paths: to_chars without a format gives the shortest text that reads
// back to the same double. It writes no terminator, so the string is built from the end pointer.
std::string ToChars(double value) {
    char text[realTextSize];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string Shortest(double value) {
    char text[realTextSize];
    return std::string(text, FormatRealShortest(value, text));
}

std::string Number(double value) {
    char text[realTextSize];
    return std::string(text, FormatRealNumber(value, text));
}

// Values at the edges of the fast paths: integers and decimals around 2^50 and
// 2^53, the switch between fixed and scientific notation, the smallest and largest.
std::vector<double> EdgeValues() {
    // to_chars picks the shorter of fixed and scientific notation and prefers fixed on a tie. So
    // 10000 stays as it is against 1e+04, while 100000 becomes 1e+05; likewise 0.001 stays and
    // 0.0001 becomes 1e-04.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.1,
                                  0.2,
                                  0.3,
                                  0.5,
                                  1.5,
                                  2.25,
                                  460.05,
                                  90.54,
                                  -123.75,
                                  0.001,
                                  0.0001,
                                  0.00012,
                                  0.000123,
                                  0.00001,
                                  1e-9,
                                  1.5e-9,
                                  123e-9,
                                  10000.0,
                                  100000.0,
                                  1200000.0,
                                  1e15,
                                  1e16,
                                  1e22,
                                  1e23,
                                  0.1 + 0.2,
                                  1.0 / 3,
                                  2.0 / 3,
                                  1e-300,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::epsilon()};
    for (int exponent : {49, 50, 51, 52, 53, 54}) {
        const double power = std::ldexp(1.0, exponent);
        // Quarters are exact just above 2^50, where doubles are 0.25 apart. Above 2^53 they are 2
        // apart, so the small deltas round back to the power itself and merely repeat a value.
        for (double delta : {-2.0, -1.5, -1.0, -0.5, -0.25, 0.0, 0.25, 0.5, 1.0, 2.0}) {
            values.push_back(power + delta);
            values.push_back(power / 1000 + delta / 1000);
        }
        // A power of two has uneven neighbours: the gap below it is half the gap above, which
        // makes the interval that a shortest text must fall in lopsided.
        values.push_back(std::nextafter(power, 0.0));
        values.push_back(std::nextafter(power, 2 * power));
    }
    for (int k = -12; k <= 22; ++k) {
        const double power = std::pow(10.0, k);
        for (double value : {power, 7 * power, 12 * power, 123 * power, 1234567 * power}) {
            values.push_back(value);
            // One step away the short decimal is lost: 1 prints as one digit, the double just
            // below it as 0.9999999999999999.
            values.push_back(std::nextafter(value, 0.0));
            values.push_back(std::nextafter(value, 2 * value));
        }
    }
    return values;
}

// Checks both signs, so callers need pass one. A failed ASSERT leaves this helper, not the test,
// and the loop that called it goes on; hexfloat names the exact double that failed.
void ExpectAsToChars(double value) {
    ASSERT_EQ(Shortest(value), ToChars(value)) << std::hexfloat << value;
    ASSERT_EQ(Shortest(-value), ToChars(-value)) << std::hexfloat << -value;
}

TEST(RealFormat, ShortestFormIsToCharsAtTheEdges) {
    for (double value : EdgeValues()) {
        ExpectAsToChars(value);
    }
}

TEST(RealFormat, ShortestFormIsToCharsForRandomValues) {
    std::mt19937_64 random(20261215);
    std::uniform_int_distribution<int> decimals(0, 12);
    // With up to 17 digits m runs past 2^53, about 9.007 * 10^15, the limit up to which each
    // integer has a double of its own. The fixed seed gives the same values on each run.
    std::uniform_int_distribution<int> digitCount(1, 17);
    for (int i = 0; i < 200000; ++i) {
        // Any bit pattern: mostly the slow path, and NaN left out.
        const double bits = std::bit_cast<double>(random());
        // Leaves out the infinities as well as NaN.
        if (std::isfinite(bits)) {
            ExpectAsToChars(bits);
        }
        // Integers and m / 10^k of every size the fast paths take, and just past them.
        const std::uint64_t m = random() % static_cast<std::uint64_t>(std::pow(10.0, digitCount(random)));
        ExpectAsToChars(static_cast<double>(m));
        // m = 46005 and k = 2 give 460.05, a double whose shortest text has just the digits of m.
        ExpectAsToChars(static_cast<double>(m) / std::pow(10.0, decimals(random)));
        // Sums of a few binary fractions, as quarters and eighths in data.
        ExpectAsToChars(static_cast<double>(m % 100000) + static_cast<double>(random() % 8) / 8);
    }
}

TEST(RealFormat, ShortestFormIsToCharsForComputedValuesOfEveryScale) {
    // Quotients and logarithmically spread values: the 15 to 17 digits of measured
    // and computed data, from 1e-12 to 1e17.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_real_distribution<double> scale(-12.0, 17.0);
    std::uniform_int_distribution<int> small(1, 100000);
    for (int i = 0; i < 300000; ++i) {
        ExpectAsToChars(unit(random));
        ExpectAsToChars(std::pow(10.0, scale(random)));
        ExpectAsToChars(static_cast<double>(small(random)) / small(random));
        // The cast cuts the exponent to a whole number, so the random digits are shifted by whole
        // decimal places.
        ExpectAsToChars(unit(random) * std::pow(10.0, static_cast<int>(scale(random))));
        const double value = std::pow(10.0, scale(random));
        ExpectAsToChars(std::nextafter(value, 0.0));
        ExpectAsToChars(std::nextafter(value, 1e300));
        // Near 2^53, where the interval ends are themselves numbers of few digits.
        ExpectAsToChars(std::ldexp(1.0, 49 + i % 4) + static_cast<double>(random() % 1000000) / 4);
    }
}

// Differs from the shortest form for integral values up to 2^53 in size: 1000000 is written out
// where to_chars would give 1e+06. Beyond that the shortest form returns, so 1e20 is 1e+20, yet
// 9007199254740994 still shows its digits because fixed notation is the shorter there. Negative
// zero keeps its sign.
TEST(RealFormat, NumbersWriteIntegralValuesInFullUpTo2To53) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1000000.0, "1000000"},
        {-1e15, "-1000000000000000"},
        {9007199254740992.0, "9007199254740992"},
        {-9007199254740992.0, "-9007199254740992"},
        {0.0, "0"},
        {-0.0, "-0"},
        {18.0, "18"},
        {1e20, "1e+20"},
        {9007199254740994.0, "9007199254740994"},
        {3.5, "3.5"},
        {2.5e-7, "2.5e-07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Number(c.value), c.text) << c.text;
    }
    char text[realTextSize];
    // A length of 0 is the sign that the value has no number text.
    EXPECT_EQ(FormatRealNumber(std::numeric_limits<double>::infinity(), text), 0u);
    EXPECT_EQ(FormatRealNumber(std::numeric_limits<double>::quiet_NaN(), text), 0u);
}

TEST(RealFormat, NumbersAreToCharsExceptForIntegralValues) {
    for (double value : EdgeValues()) {
        for (double signedValue : {value, -value}) {
            const bool integral =
                std::fabs(signedValue) <= 9007199254740992.0 && signedValue == std::trunc(signedValue);
            if (!integral) {
                ASSERT_EQ(Number(signedValue), ToChars(signedValue)) << std::hexfloat << signedValue;
            } else {
                // Integers are read back, since their text may differ from that of to_chars. The
                // comparison takes -0 and 0 as equal; the sign of zero is checked in the table of
                // the test before.
                double back = 0;
                const std::string text = Number(signedValue);
                std::from_chars(text.data(), text.data() + text.size(), back);
                ASSERT_EQ(back, signedValue) << text;
                ASSERT_EQ(text.find_first_of(".e"), std::string::npos) << text;
            }
        }
    }
}

}  // namespace
}  // namespace minikernel
