/*
 * Evaluates sums, products and reciprocals on expressions, exactly as long as no machine real
 * takes part. NumberOf turns an operand into a Number, Sum and Product combine two of them, and
 * ExpressionOf turns the result back into an expression. Add and Multiply both go through Combine,
 * which folds the numbers among the operands into one total and keeps everything else as the
 * unevaluated rest.
 */
#include "language/arithmetic.h"

#include <optional>
#include <vector>

namespace minikernel {
namespace {

// An exact rational in lowest terms (denominator above zero), or a machine real.
struct Number {
    // When this is set only realValue counts; numerator and denominator keep their defaults.
    bool real = false;
    double realValue = 0;
    BigInteger numerator;
    BigInteger denominator{1};

    double AsReal() const { return real ? realValue : numerator.ToDouble() / denominator.ToDouble(); }
    // A real never matches, whatever its value, so 1. x keeps its factor while 1 x becomes x.
    bool IsExactly(int64_t value) const {
        return !real && denominator == BigInteger(1) && numerator == BigInteger(value);
    }
};

// An empty result means that the operand is no number to compute with and stays as a term or
// factor. That includes a Rational whose denominator is zero or negative, or whose parts are not
// both integers.
std::optional<Number> NumberOf(const Expression& expression) {
    Number number;
    switch (expression.Kind()) {
        case ExpressionKind::Integer: number.numerator = expression.BigIntegerValue(); return number;
        case ExpressionKind::Real:
            number.real = true;
            number.realValue = expression.RealValue();
            return number;
        case ExpressionKind::Normal:
            if (expression.HasHead("Rational", 2) && expression.Argument(0).Kind() == ExpressionKind::Integer &&
                expression.Argument(1).Kind() == ExpressionKind::Integer) {
                number.numerator = expression.Argument(0).BigIntegerValue();
                number.denominator = expression.Argument(1).BigIntegerValue();
                if (number.denominator.IsNegative() || number.denominator.IsZero()) {
                    return std::nullopt;
                }
                return number;
            }
            return std::nullopt;
        default: return std::nullopt;
    }
}

// Moves the sign to the numerator and reduces: 6 and -4 become -6 and 4, then with the divisor 2
// they give -3/2. A zero numerator ends up over 1, since the divisor is then the denominator
// itself; IsExactly(0) relies on that.
Number Exact(BigInteger numerator, BigInteger denominator) {
    if (denominator.IsNegative()) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const BigInteger divisor = BigInteger::Gcd(numerator, denominator);
    Number number;
    BigInteger remainder;
    if (!(divisor == BigInteger(1)) && !divisor.IsZero()) {
        // The quotient replaces the dividend, which works because Divide stores it only after
        // reading all the dividend's bits. The remainder is zero, as the divisor is a common
        // factor.
        BigInteger::Divide(numerator, divisor, numerator, remainder);
        BigInteger::Divide(denominator, divisor, denominator, remainder);
    }
    number.numerator = std::move(numerator);
    number.denominator = std::move(denominator);
    return number;
}

Number RealNumber(double value) {
    Number number;
    number.real = true;
    number.realValue = value;
    return number;
}

Number Sum(const Number& a, const Number& b) {
    if (a.real || b.real) {
        return RealNumber(a.AsReal() + b.AsReal());
    }
    // Equal denominators need no cross products, only the reduction: 1/6 + 1/6 is 2/6 and becomes
    // 1/3.
    if (a.denominator == b.denominator) {
        return Exact(a.numerator + b.numerator, a.denominator);
    }
    return Exact(a.numerator * b.denominator + b.numerator * a.denominator, a.denominator * b.denominator);
}

Number Product(const Number& a, const Number& b) {
    if (a.real || b.real) {
        return RealNumber(a.AsReal() * b.AsReal());
    }
    return Exact(a.numerator * b.numerator, a.denominator * b.denominator);
}

Expression ExpressionOf(const Number& number) {
    if (number.real) {
        return Expression::Real(number.realValue);
    }
    if (number.denominator == BigInteger(1)) {
        return Expression::Integer(number.numerator);
    }
    return Expression::Function("Rational",
                                {Expression::Integer(number.numerator), Expression::Integer(number.denominator)});
}

// The numbers combined by combine, then the rest; the number left out where it
// is the operation's identity and something else remains.
Expression Combine(std::string_view head, std::span<const Expression> operands, int64_t identity,
                   Number (*combine)(const Number&, const Number&)) {
    // Stays empty until the first number is met, so that "no number at all" differs from a total
    // that equals the identity.
    std::optional<Number> total;
    std::vector<Expression> rest;
    // The operation is flat, as in the kernel: (a b) c is a b c.
    std::vector<Expression> flat;
    // Only one level is opened; an operand of the same head inside a nested one is kept whole.
    for (const Expression& operand : operands) {
        if (operand.HasHead(head)) {
            flat.insert(flat.end(), operand.Arguments().begin(), operand.Arguments().end());
        } else {
            flat.push_back(operand);
        }
    }
    for (const Expression& operand : flat) {
        // Small integers the common way, without big arithmetic.
        if (total && !total->real && total->denominator == BigInteger(1) && operand.Kind() == ExpressionKind::Integer &&
            !operand.IsBigInteger()) {
            // Empty once the total has outgrown 64 bits; the general path below then takes over.
            if (const auto small = total->numerator.ToInt64()) {
                int64_t result = 0;
                const bool overflow = head == "Plus" ? __builtin_add_overflow(*small, operand.IntegerValue(), &result)
                                                     : __builtin_mul_overflow(*small, operand.IntegerValue(), &result);
                // On overflow the wrapped result is dropped and the same operand goes through
                // combine: 2^62 + 2^62 does not fit, so Sum makes it 2^63 as a big integer.
                if (!overflow) {
                    total->numerator = BigInteger(result);
                    continue;
                }
            }
        }
        if (std::optional<Number> number = NumberOf(operand)) {
            total = total ? combine(*total, *number) : std::move(*number);
        } else {
            rest.push_back(operand);
        }
    }
    // With no operands at all this gives the identity: 0 for Plus, 1 for Times.
    if (rest.empty()) {
        return ExpressionOf(total ? *total : Exact(BigInteger(identity), BigInteger(1)));
    }
    // 0 x is 0, as in the kernel.
    if (total && head == "Times" && total->IsExactly(0)) {
        return Expression::Integer(0);
    }
    // The number goes in front wherever it stood, so x + 2 + 3 becomes Plus[5, x].
    if (total && !total->IsExactly(identity)) {
        rest.insert(rest.begin(), ExpressionOf(*total));
    }
    // A single operand needs no head around it: 0 + x is x.
    if (rest.size() == 1) {
        return std::move(rest.front());
    }
    return Expression::Function(head, std::move(rest));
}

}  // namespace

Expression Add(std::span<const Expression> terms) {
    return Combine("Plus", terms, 0, Sum);
}

Expression Multiply(std::span<const Expression> factors) {
    return Combine("Times", factors, 1, Product);
}

PowerResult Raise(const Expression& base, const Expression& exponent) {
    const std::optional<Number> number = NumberOf(base);
    if (!number || !exponent.IsAtom() || !(exponent == Expression::Integer(-1))) {
        return {Expression::Function("Power", {base, exponent})};
    }
    if (number->real) {
        return {Expression::Real(1 / number->realValue)};
    }
    if (number->numerator.IsZero()) {
        return {Expression::Symbol("ComplexInfinity"), true};
    }
    // Numerator and denominator change places and Exact puts the sign right again: -2/3 gives
    // 3/-2, which becomes -3/2.
    return {ExpressionOf(Exact(number->denominator, number->numerator))};
}

}  // namespace minikernel
