// Whole numbers of any size, for the kernel's exact integer arithmetic.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace minikernel {

class BigInteger {
  public:
    BigInteger() = default;
    explicit BigInteger(int64_t value);
    // Decimal digits, nothing else; nullopt when there are none or another character.
    static std::optional<BigInteger> FromDigits(std::string_view digits);

    bool IsZero() const { return magnitude_.empty(); }
    bool IsNegative() const { return negative_; }
    std::optional<int64_t> ToInt64() const;
    double ToDouble() const;
    std::string ToDigits() const;

    BigInteger operator-() const;
    friend BigInteger operator+(const BigInteger& a, const BigInteger& b);
    friend BigInteger operator-(const BigInteger& a, const BigInteger& b);
    friend BigInteger operator*(const BigInteger& a, const BigInteger& b);
    // Truncating division, as C++ divides; divisor is not zero.
    static void Divide(const BigInteger& dividend, const BigInteger& divisor, BigInteger& quotient,
                       BigInteger& remainder);
    static BigInteger Gcd(BigInteger a, BigInteger b);
    friend bool operator==(const BigInteger& a, const BigInteger& b) = default;

  private:
    using Magnitude = std::vector<uint32_t>;  // least significant limb first, no leading zeros
    static int CompareMagnitudes(const Magnitude& a, const Magnitude& b);
    static Magnitude AddMagnitudes(const Magnitude& a, const Magnitude& b);
    // a - b, where a >= b.
    static Magnitude SubtractMagnitudes(const Magnitude& a, const Magnitude& b);
    static void Trim(Magnitude& magnitude);
    static BigInteger Signed(Magnitude magnitude, bool negative);

    bool negative_ = false;
    Magnitude magnitude_;
};

}  // namespace minikernel
