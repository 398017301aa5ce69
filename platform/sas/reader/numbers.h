// SAS numbers: IEEE doubles cut to their first 3..8 most significant bytes.
// Every SAS missing value (., ._, .A to .Z) is a NaN.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bytes.h"

namespace sas::detail {

inline constexpr std::size_t kMinNumberWidth = 3;
inline constexpr std::size_t kMaxNumberWidth = 8;

// Widens exactly; false for a missing value. width must be 3..8.
inline bool DecodeNumber(const std::uint8_t* p, std::size_t width, bool little, double& out) {
    std::uint8_t full[8] = {};
    if (little) {
        std::memcpy(full + (8 - width), p, width);
    } else {
        std::memcpy(full, p, width);
    }
    std::uint64_t bits;
    if (little && std::endian::native == std::endian::little) {
        std::memcpy(&bits, full, 8);
    } else {
        bits = Load64(full, little);
    }
    const double value = std::bit_cast<double>(bits);
    if (value != value) return false;
    out = value;
    return true;
}

}  // namespace sas::detail
