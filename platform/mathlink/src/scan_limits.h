#pragma once

#include <cstddef>

namespace ml {
// MLScanString writes at most this many bytes of words into the caller's buffer.
inline constexpr std::size_t kScanBufferLimit = 512;
}  // namespace ml
