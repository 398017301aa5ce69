// + - * / on numbers, as the kernel does them: exact on integers of any size
// and on Rational[n, d] (what a division that does not come out whole gives),
// machine reals once a real takes part. What is no number stays a term or a
// factor of the unevaluated rest.
#pragma once

#include <span>

#include "language/expression.h"

namespace minikernel {

// Plus[terms...].
Expression Add(std::span<const Expression> terms);
// Times[factors...].
Expression Multiply(std::span<const Expression> factors);

struct PowerResult {
    Expression value;
    // 1/0: the kernel says Power::infy and answers ComplexInfinity.
    bool infinite = false;
};
// Power[base, exponent]: evaluated for a number to the power -1 (a / b is
// Times[a, Power[b, -1]]); otherwise as it stands.
PowerResult Raise(const Expression& base, const Expression& exponent);

}  // namespace minikernel
