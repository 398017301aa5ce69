// HMAC-SHA256 (RFC 2104): proves knowledge of a key without showing it.
#pragma once

#include <span>

#include "sha256.h"

namespace ml {

Sha256Digest hmac_sha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message);

}  // namespace ml
