#include "hmac_sha256.h"

#include <algorithm>

namespace ml {

Sha256Digest hmac_sha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message) {
    // A key longer than a block is hashed first; a shorter one is padded with zeros.
    std::uint8_t block_key[kSha256BlockSize]{};
    if (key.size() > kSha256BlockSize) {
        const Sha256Digest hashed = sha256(key);
        std::copy(hashed.begin(), hashed.end(), block_key);
    } else {
        std::copy(key.begin(), key.end(), block_key);
    }
    std::uint8_t inner_pad[kSha256BlockSize], outer_pad[kSha256BlockSize];
    for (std::size_t i = 0; i < kSha256BlockSize; ++i) {
        inner_pad[i] = block_key[i] ^ 0x36;
        outer_pad[i] = block_key[i] ^ 0x5c;
    }
    Sha256 inner;
    inner.update(inner_pad);
    inner.update(message);
    const Sha256Digest inner_digest = inner.finish();
    Sha256 outer;
    outer.update(outer_pad);
    outer.update(inner_digest);
    return outer.finish();
}

}  // namespace ml
