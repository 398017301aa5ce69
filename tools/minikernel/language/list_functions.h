// Looking into an expression as the kernel does: Length, Part, First, Last,
// Take, Drop and Dimensions, with the kernel's messages where a part is not
// there. Parts are shared with the expression looked into, never copied.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "language/expression.h"

namespace minikernel {

// Issues symbol::tag with the arguments.
using MessageIssuer =
    std::function<void(std::string_view symbol, std::string_view tag, const std::vector<Expression>& arguments)>;

// The message texts of the functions below, as "Symbol::tag" and text.
const std::vector<std::pair<const char*, const char*>>& ListFunctionMessages();

// call with its arguments evaluated, when its head is one of the functions;
// nullopt when it is none of them. A call that cannot be answered issues its
// message and stays as it is.
std::optional<Expression> EvaluateListFunction(const Expression& call, const MessageIssuer& issue);

}  // namespace minikernel
