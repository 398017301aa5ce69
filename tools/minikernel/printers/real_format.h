// Machine reals as the kernel writes them.
#pragma once

#include <cstddef>

namespace minikernel {

// Room for any form below.
constexpr std::size_t realTextSize = 40;

// The shortest digits that read back as the same double, in InputForm: 18.,
// 3.5, 1.*^20, -2.5*^-7. Infinities and NaN give Infinity, -Infinity and
// Indeterminate. Returns the length written to text.
std::size_t FormatRealInputForm(double value, char* text);

// The same digits as a JSON or CSV number (18, 3.5, 1e+20), except that an
// integral value up to 2^53 in size is written out in full (1000000, not
// 1e+06); 0 when the value has none (infinite or NaN).
std::size_t FormatRealNumber(double value, char* text);

// Exactly what std::to_chars writes for a finite value: the shortest digits
// that read back, in fixed or scientific notation, whichever is shorter.
std::size_t FormatRealShortest(double value, char* text);

}  // namespace minikernel
