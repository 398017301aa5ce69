// Inside the COM stand-in: numbers as OLE Automation writes them for the
// invariant locale.
#pragma once

#include <cstdint>
#include <string>

#include "wtypes.h"

namespace com::detail {

std::string SignedText(std::int64_t value);
std::string UnsignedText(std::uint64_t value);
// As "%.*G" with that many significant digits; never "-0".
std::string RealText(double value, int significantDigits);
// Up to four decimals, trailing zeros dropped: 1.5, -0.0001, 12.
std::string CurrencyText(CY value);
// The scaled 96-bit integer, trailing zeros of the fraction dropped.
std::string DecimalText(const DECIMAL& value);

}  // namespace com::detail
