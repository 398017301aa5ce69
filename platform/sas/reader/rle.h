// COMPRESS=CHAR rows: SAS's run-length code ("SASYZCRL").
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace sas::detail {

struct DecodeResult {
    std::size_t produced = 0;
    const char* problem = nullptr;  // null when the row decoded
};

// Decodes one row into out, never writing past it.
DecodeResult RleDecompress(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

}  // namespace sas::detail
