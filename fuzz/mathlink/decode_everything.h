// What the link fuzzer does with one input, shared with the replay of its regressions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ml::fuzz {

// Feeds the bytes to the frame parser as a peer's stream, in pieces whose sizes
// the first byte picks, and decodes every token of the data it yields. A broken
// stream is the expected outcome for nonsense; a crash or hang is a fault.
void DecodeEverything(const std::uint8_t* data, std::size_t size);

}  // namespace ml::fuzz
