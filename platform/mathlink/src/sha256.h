// SHA-256 (FIPS 180-4), for the proof of a link's secret: the Windows build has no
// crypto library to lend one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ml {

inline constexpr std::size_t kSha256Size = 32;
inline constexpr std::size_t kSha256BlockSize = 64;
using Sha256Digest = std::array<std::uint8_t, kSha256Size>;

// A digest built from pieces.
class Sha256 {
  public:
    void update(std::span<const std::uint8_t> bytes);
    Sha256Digest finish();

  private:
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                           0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::uint8_t block_[kSha256BlockSize]{};
    std::size_t used_ = 0;
    std::uint64_t length_ = 0;  // bytes so far
};

Sha256Digest sha256(std::span<const std::uint8_t> bytes);

}  // namespace ml
