// COMPRESS=BINARY rows: Ross Data Compression ("SASYZCR2").
#pragma once

#include <cstdint>
#include <span>

#include "rle.h"

namespace sas::detail {

// Decodes one row into out, never writing past it nor copying from before its start.
DecodeResult RdcDecompress(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

}  // namespace sas::detail
