// A long expression shortened as the kernel's Short does: its first and last
// parts, with <<n>> for the n parts between them, so that a held table of a
// million rows shows a screenful, and a message about it one line.
#pragma once

#include <cstddef>
#include <string>

#include "language/code_page.h"
#include "language/expression.h"

namespace minikernel {

// expression as it is when its InputForm takes at most characters; else with
// parts left out as <<n>> (a symbol of that name) until it takes about that many.
Expression Shortened(const Expression& expression, std::size_t characters, const CodePage& codePage);

// The InputForm of Shortened.
std::string ShortInputFormText(const Expression& expression, std::size_t characters, const CodePage& codePage);

}  // namespace minikernel
