/*
 * Does whole-number arithmetic of any size on a sign and a magnitude of 32-bit limbs, least
 * significant limb first. Zero is the empty magnitude without a sign, and no magnitude ends in a
 * zero limb, so each value has one form and lengths can be compared before limbs. The operators
 * settle the sign and leave the limbs to the magnitude helpers, and their results pass through
 * Signed, which restores that form.
 */
#include "language/big_integer.h"

#include <algorithm>
#include <cmath>

namespace minikernel {

BigInteger::BigInteger(int64_t value) : negative_(value < 0) {
    // Through unsigned arithmetic, so that the most negative value has a magnitude too.
    uint64_t magnitude = negative_ ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    while (magnitude != 0) {
        magnitude_.push_back(static_cast<uint32_t>(magnitude));
        magnitude >>= 32;
    }
}

// Takes digits alone: a sign, a space or an empty text gives no value. Leading zeros add no limb,
// because a zero carry is never appended.
std::optional<BigInteger> BigInteger::FromDigits(std::string_view digits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    BigInteger result;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // The new digit enters as the carry of a multiplication by ten: for "42" the limb 4
        // becomes 4 * 10 + 2.
        uint64_t carry = static_cast<uint64_t>(c - '0');
        for (uint32_t& limb : result.magnitude_) {
            const uint64_t product = static_cast<uint64_t>(limb) * 10 + carry;
            limb = static_cast<uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) {
            result.magnitude_.push_back(static_cast<uint32_t>(carry));
        }
    }
    return result;
}

std::optional<int64_t> BigInteger::ToInt64() const {
    if (magnitude_.size() > 2) {
        return std::nullopt;
    }
    uint64_t magnitude = 0;
    for (std::size_t i = magnitude_.size(); i-- > 0;) {
        magnitude = magnitude << 32 | magnitude_[i];
    }
    // The negative side reaches one further, to 2^63, which is the magnitude of the smallest
    // int64_t.
    const uint64_t limit = negative_ ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    if (magnitude > limit) {
        return std::nullopt;
    }
    return negative_ ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

double BigInteger::ToDouble() const {
    double value = 0;
    for (std::size_t i = magnitude_.size(); i-- > 0;) {
        // Each step moves the value up by one limb, a factor of 2^32. Beyond 53 bits the result is
        // rounded, and beyond the range of double it becomes infinite.
        value = value * 4294967296.0 + magnitude_[i];
    }
    return negative_ ? -value : value;
}

std::string BigInteger::ToDigits() const {
    if (IsZero()) {
        return "0";
    }
    std::string digits;
    Magnitude rest = magnitude_;
    // Nine decimal digits at a time: the largest power of ten below 2^32.
    while (!rest.empty()) {
        uint64_t remainder = 0;
        // Long division from the top limb down. The remainder stays below 10^9, so each partial
        // quotient fits in one limb.
        for (std::size_t i = rest.size(); i-- > 0;) {
            const uint64_t part = remainder << 32 | rest[i];
            rest[i] = static_cast<uint32_t>(part / 1000000000);
            remainder = part % 1000000000;
        }
        Trim(rest);
        // While higher limbs remain, a group is written with all its nine digits, zeros included;
        // only the topmost group stops early. 1000000007 gives the group 7 with eight zeros, then
        // 1, and the reversal below puts them in order.
        for (int n = 0; n < 9 && (!rest.empty() || remainder != 0); ++n) {
            digits.push_back(static_cast<char>('0' + remainder % 10));
            remainder /= 10;
        }
    }
    if (negative_) {
        digits.push_back('-');
    }
    std::reverse(digits.begin(), digits.end());
    return digits;
}

void BigInteger::Trim(Magnitude& magnitude) {
    while (!magnitude.empty() && magnitude.back() == 0) {
        magnitude.pop_back();
    }
}

BigInteger BigInteger::Signed(Magnitude magnitude, bool negative) {
    BigInteger result;
    // Trimming has to come before the sign is set, or a zero made of zero limbs would count as
    // negative.
    Trim(magnitude);
    result.negative_ = negative && !magnitude.empty();
    result.magnitude_ = std::move(magnitude);
    return result;
}

// Comparing sizes first is valid only for trimmed magnitudes.
int BigInteger::CompareMagnitudes(const Magnitude& a, const Magnitude& b) {
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
    return 0;
}

BigInteger::Magnitude BigInteger::AddMagnitudes(const Magnitude& a, const Magnitude& b) {
    // One limb more than the longer operand leaves room for the last carry; Trim removes it if
    // unused.
    Magnitude sum(std::max(a.size(), b.size()) + 1, 0);
    uint64_t carry = 0;
    for (std::size_t i = 0; i + 1 < sum.size(); ++i) {
        carry += static_cast<uint64_t>(i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0);
        sum[i] = static_cast<uint32_t>(carry);
        carry >>= 32;
    }
    sum.back() = static_cast<uint32_t>(carry);
    Trim(sum);
    return sum;
}

// Needs a to be at least b, since a borrow left after the top limb would be lost; callers compare
// the magnitudes first.
BigInteger::Magnitude BigInteger::SubtractMagnitudes(const Magnitude& a, const Magnitude& b) {
    Magnitude difference(a.size(), 0);
    int64_t borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        int64_t part = static_cast<int64_t>(a[i]) - (i < b.size() ? b[i] : 0) - borrow;
        borrow = part < 0 ? 1 : 0;
        // A negative part borrows 2^32 from the next limb: for 2^32 - 1 the low limb is 0 - 1,
        // which becomes 2^32 - 1, and the borrow clears the limb above.
        difference[i] = static_cast<uint32_t>(part + (borrow << 32));
    }
    Trim(difference);
    return difference;
}

BigInteger BigInteger::operator-() const {
    return Signed(magnitude_, !negative_);
}

BigInteger operator+(const BigInteger& a, const BigInteger& b) {
    if (a.negative_ == b.negative_) {
        return BigInteger::Signed(BigInteger::AddMagnitudes(a.magnitude_, b.magnitude_), a.negative_);
    }
    // With opposite signs the smaller magnitude is taken from the larger, whose sign wins: 5 + -7
    // is 7 - 5 with the sign of -7, so -2.
    if (BigInteger::CompareMagnitudes(a.magnitude_, b.magnitude_) >= 0) {
        return BigInteger::Signed(BigInteger::SubtractMagnitudes(a.magnitude_, b.magnitude_), a.negative_);
    }
    return BigInteger::Signed(BigInteger::SubtractMagnitudes(b.magnitude_, a.magnitude_), b.negative_);
}

BigInteger operator-(const BigInteger& a, const BigInteger& b) {
    return a + -b;
}

BigInteger operator*(const BigInteger& a, const BigInteger& b) {
    BigInteger::Magnitude product(a.magnitude_.size() + b.magnitude_.size(), 0);
    for (std::size_t i = 0; i < a.magnitude_.size(); ++i) {
        uint64_t carry = 0;
        for (std::size_t j = 0; j < b.magnitude_.size(); ++j) {
            // This cannot overflow: (2^32 - 1)^2 plus two values of at most 2^32 - 1 is exactly
            // 2^64 - 1.
            carry += static_cast<uint64_t>(a.magnitude_[i]) * b.magnitude_[j] + product[i + j];
            product[i + j] = static_cast<uint32_t>(carry);
            carry >>= 32;
        }
        // No earlier row has reached this limb, so the carry is stored and not added.
        product[i + b.magnitude_.size()] = static_cast<uint32_t>(carry);
    }
    return BigInteger::Signed(std::move(product), a.negative_ != b.negative_);
}

// Rounds toward zero, and the remainder takes the dividend's sign: -7 by 2 gives -3 and -1. The
// divisor must not be zero; Exact and Gcd both rule that out before they call.
void BigInteger::Divide(const BigInteger& dividend, const BigInteger& divisor, BigInteger& quotient,
                        BigInteger& remainder) {
    // Bit by bit: the numbers a session meets are short, and this is plainly right.
    Magnitude quotientBits(dividend.magnitude_.size(), 0);
    Magnitude rest;
    for (std::size_t bit = dividend.magnitude_.size() * 32; bit-- > 0;) {
        // rest = rest * 2 + the dividend's next bit.
        uint32_t carry = (dividend.magnitude_[bit / 32] >> (bit % 32)) & 1;
        for (uint32_t& limb : rest) {
            const uint32_t out = limb >> 31;
            limb = limb << 1 | carry;
            carry = out;
        }
        if (carry != 0) {
            rest.push_back(carry);
        }
        // Before each step rest is below the divisor, so after doubling and adding a bit it is
        // below twice the divisor, and one subtraction is enough.
        if (CompareMagnitudes(rest, divisor.magnitude_) >= 0) {
            rest = SubtractMagnitudes(rest, divisor.magnitude_);
            quotientBits[bit / 32] |= uint32_t{1} << (bit % 32);
        }
    }
    quotient = Signed(std::move(quotientBits), dividend.negative_ != divisor.negative_);
    remainder = Signed(std::move(rest), dividend.negative_);
}

// Euclid's algorithm on the absolute values: 12 and 18 go through (18, 12) and (12, 6) to (6, 0),
// so 6. If one number is zero the other's absolute value comes back, and two zeros give zero.
BigInteger BigInteger::Gcd(BigInteger a, BigInteger b) {
    a.negative_ = false;
    b.negative_ = false;
    while (!b.IsZero()) {
        BigInteger quotient;
        BigInteger remainder;
        Divide(a, b, quotient, remainder);
        a = std::move(b);
        b = std::move(remainder);
    }
    return a;
}

}  // namespace minikernel
