// The patterns of installed definitions: blanks _, _String, _Integer, _Real
// (and _h for any head h), named as x_ or x_h; everything else matches itself.
#pragma once

#include <map>
#include <string>

#include "language/expression.h"

namespace minikernel {

// Whether expression matches pattern; the names of the pattern go to bindings.
bool Match(const Expression& pattern, const Expression& expression, std::map<std::string, Expression>& bindings);

// expression with every symbol named in bindings replaced by its value.
Expression Substitute(const Expression& expression, const std::map<std::string, Expression>& bindings);

}  // namespace minikernel
