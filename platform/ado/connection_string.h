// Inside the ADO stand-in: connection strings by OLE DB's rules.
#pragma once

#include <string_view>

#include "ado_provider.h"

namespace ado::detail {

// `key=value` pairs separated by `;`; blanks around keys and values are
// dropped; a value in double or single quotes keeps everything up to the
// closing quote, a doubled quote standing for one; `==` in a key stands for
// `=`. Keys come back lowered; a later key wins over an earlier one.
// Throws AdoError for a malformed string, saying where.
ConnectionProperties ParseConnectionString(std::u16string_view text);

}  // namespace ado::detail
