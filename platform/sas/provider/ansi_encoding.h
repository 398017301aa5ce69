// The iconv name of the process's ANSI code page, for texts marked "any".
#pragma once

#include <string>

namespace sas::provider {

std::string AnsiIconvName();

}  // namespace sas::provider
