// What the fuzzer does with one input, shared with the replay of its regressions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sas::fuzz {

// Opens the bytes as a data set and reads every name and value; a FormatError
// is the expected outcome for damaged input, anything else is a fault.
void ReadEverything(const std::uint8_t* data, std::size_t size);

}  // namespace sas::fuzz
