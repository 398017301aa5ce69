// Loads of integers in the file's byte order. Callers check bounds first.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace sas::detail {

using Bytes = std::span<const std::uint8_t>;

inline bool Fits(Bytes bytes, std::uint64_t offset, std::uint64_t length) {
    return offset <= bytes.size() && length <= bytes.size() - offset;
}

inline std::uint64_t LoadUnsigned(const std::uint8_t* p, std::size_t width, bool little) {
    // A file in this machine's order: the usual widths are one load (a subheader
    // pointer, one per row of a compressed page: 45 instructions, where 195).
    if (little && std::endian::native == std::endian::little) {
        if (width == 8) {
            std::uint64_t value;
            std::memcpy(&value, p, 8);
            return value;
        }
        if (width == 4) {
            std::uint32_t value;
            std::memcpy(&value, p, 4);
            return value;
        }
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const std::uint64_t byte = little ? p[width - 1 - i] : p[i];
        value = (value << 8) | byte;
    }
    return value;
}

inline std::uint16_t Load16(const std::uint8_t* p, bool little) {
    return static_cast<std::uint16_t>(LoadUnsigned(p, 2, little));
}
inline std::uint32_t Load32(const std::uint8_t* p, bool little) {
    return static_cast<std::uint32_t>(LoadUnsigned(p, 4, little));
}
inline std::uint64_t Load64(const std::uint8_t* p, bool little) {
    return LoadUnsigned(p, 8, little);
}

}  // namespace sas::detail
