// Inside the COM stand-in: the memory under BSTRs.
#pragma once

#include <cstddef>

namespace com::detail {

// Like the system's string cache, small freed blocks wait on their thread
// for the next string of the same size class, so a string per value read
// costs no trip through malloc. OANOCACHE set in the environment turns the
// cache off, as it does on Windows; builds under AddressSanitizer never
// cache, so it sees every use after free.
void* AllocateStringBlock(std::size_t size);
// size is the one the block was allocated with.
void FreeStringBlock(void* block, std::size_t size);

// The cache's inside, for the inline paths below: a block taken from and
// given back to the cache costs about 20 instructions, where the calls took 54.
inline constexpr std::size_t kStringClassBytes = 32;
inline constexpr std::size_t kStringClasses = 8;  // blocks of up to 256 bytes
inline constexpr std::size_t kBlocksPerStringClass = 4;

enum class CacheState : unsigned char { Unknown, Open, Off };

// Trivially destructible, so a string freed by another thread-local's
// destructor after the reaper ran finds the cache off, not a dead object.
struct StringCache {
    void* blocks[kStringClasses][kBlocksPerStringClass];
    unsigned char count[kStringClasses];
    CacheState state;
};
extern constinit thread_local StringCache stringCache;

// The class of a size, or kStringClasses for one too large to cache.
inline std::size_t StringClassOf(std::size_t size) {
    const std::size_t c = (size - 1) / kStringClassBytes;
    return size == 0 || c >= kStringClasses ? kStringClasses : c;
}

// wholeClass: whether the block came from the cache, and so is a whole size
// class, room enough to zero in words.
inline void* AllocateStringBlockFast(std::size_t size, bool& wholeClass) {
    const std::size_t c = StringClassOf(size);
    wholeClass = c != kStringClasses && stringCache.state == CacheState::Open && stringCache.count[c] > 0;
    if (wholeClass) [[likely]]
        return stringCache.blocks[c][--stringCache.count[c]];
    return AllocateStringBlock(size);
}

inline void FreeStringBlockFast(void* block, std::size_t size) {
    const std::size_t c = StringClassOf(size);
    if (c != kStringClasses && stringCache.state == CacheState::Open && stringCache.count[c] < kBlocksPerStringClass)
        [[likely]] {
        stringCache.blocks[c][stringCache.count[c]++] = block;
        return;
    }
    FreeStringBlock(block, size);
}

}  // namespace com::detail
