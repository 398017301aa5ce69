// Inside the COM stand-in: dates as VarBstrFromDate writes them for the
// invariant locale ("MM/dd/yyyy HH:mm:ss").
#pragma once

#include <optional>
#include <string>

#include "wtypes.h"

#define VAR_TIMEVALUEONLY ((DWORD)0x00000001)
#define VAR_DATEVALUEONLY ((DWORD)0x00000002)

namespace com::detail {

// The time is left out at midnight and the date on 30 December 1899;
// empty for a date outside 1 January 100 to 31 December 9999.
std::optional<std::string> DateText(DATE value, DWORD flags);

}  // namespace com::detail
