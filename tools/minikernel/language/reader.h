// Reads text of the kernel's language into an expression.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "language/code_page.h"
#include "language/expression.h"

namespace minikernel {

struct ReadResult {
    // Empty for blank input, and on a syntax error.
    std::optional<Expression> expression;
    // Why the text does not read, with where; empty when it does.
    std::string error;
};

// Reads one whole expression: literals (integers of any length), symbols,
// lists, patterns, calls, parts x[[i, j]], a::b, Set (=), CompoundExpression
// (;), Plus (+ and -), Times (* or juxtaposition), / (Times[a, Power[b, -1]]),
// unary minus, parentheses and (* comments *), with the kernel's precedence.
// Strings are in codePage, so the second byte of a two-byte character is never
// taken for \ or ".
ReadResult ReadExpression(std::string_view text, const CodePage& codePage);

}  // namespace minikernel
