// The SAS data set provider ("SAS.LocalProvider.1") for the ADO stand-in: the
// Data Source is a directory, each table a <member>.sas7bdat in it.
#pragma once

namespace sas {

inline constexpr const char* kLocalProviderProgId = "SAS.LocalProvider.1";

// Registers the provider with ADO. Linking the library whole does it at start-up.
void RegisterLocalProvider();

}  // namespace sas
