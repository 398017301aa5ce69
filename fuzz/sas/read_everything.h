// What the fuzzer does with one input, shared with the replay of its regressions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sas::fuzz {

// Opens the bytes as input.sas7bdat and reads every name and value. Returns
// the FormatError's message, the expected outcome for damaged input, or an
// empty text when everything read; anything else escapes as a fault.
std::string ReadEverything(const std::uint8_t* data, std::size_t size);

}  // namespace sas::fuzz
