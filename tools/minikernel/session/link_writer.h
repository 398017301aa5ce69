// Writes an expression on a link.
#pragma once

#include <string>

#include "language/expression.h"
#include "mathlink.h"

namespace minikernel {

// Why expression cannot go on a link, or empty.
std::string UnsendablePart(const Expression& expression);

// Empty when it went out; otherwise why it could not: an integer the link
// cannot carry, a head that is no symbol, or a link error.
std::string PutExpression(MLINK link, const Expression& expression);

}  // namespace minikernel
