// Inside the ADO stand-in: finding the provider a connection string names.
#pragma once

#include <string_view>

#include "ado_provider.h"

namespace ado::detail {

// Empty when no provider is registered under the ProgID (any letter case).
ProviderFactory FindProvider(std::string_view progId);

}  // namespace ado::detail
