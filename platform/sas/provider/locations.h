// Where a Data Source and a member name are on the host.
#pragma once

#include <string>
#include <string_view>

namespace sas::provider {

// Texts in the ANSI code page. Throw ado::ProviderError when nothing is there.
std::string DirectoryOf(std::string_view dataSource);
// The file <member>.sas7bdat in the directory, matched without regard to case.
std::string TableFileOf(std::string_view dataSource, std::string_view member);

// UTF-16 to the ANSI code page, as the program's own texts are.
std::string Narrow(std::u16string_view text);

}  // namespace sas::provider
