// Inside the COM stand-in: the memory under BSTRs, and the count of live ones.
#pragma once

#include <atomic>
#include <cstddef>

namespace com::detail {

// Like the system's string cache, small freed blocks wait on their thread
// for the next string of the same size class, so a string per value read
// costs no trip through malloc. OANOCACHE set in the environment turns the
// cache off, as it does on Windows; builds under AddressSanitizer never
// cache, so it sees every use after free.
//
// wholeClass: whether the block is a whole size class, room enough to zero in
// words.
struct StringBlock {
    void* block;
    bool wholeClass;
};
// The slow roads, for the inline ones below.
StringBlock AllocateStringBlock(std::size_t size);
// size is the one the block was allocated with.
void FreeStringBlock(void* block, std::size_t size);
// Strings allocated and not yet freed, over every thread.
long CountLiveStrings();

// The cache's inside, for the inline roads: a block taken from and given back
// to the cache costs about 20 instructions together, where calls took 54.
inline constexpr std::size_t kStringClassBytes = 32;
inline constexpr std::size_t kStringClasses = 8;  // blocks of up to 256 bytes
inline constexpr std::size_t kBlocksPerStringClass = 4;
// A class's count while the thread's cache is not open (before the thread's
// first string, with the cache off, after the thread's end): above every real
// count, so the one test of the count that each inline road makes also finds
// the cache closed (no test of a state beside it: 2 instructions a string).
inline constexpr unsigned char kCacheClosed = 0xFF;

enum class CountState : unsigned char { Unlisted, Listed, Ended };

// Trivially destructible, so a string freed by another thread-local's
// destructor after the thread's end finds the cache closed, not a dead object.
// In the local-exec TLS model, which the stand-in's programs allow (com is a
// static library, linked into executables only: a shared object that took it
// would fail to link, not run slowly): each access is one fs-relative load or
// store, where the general model's address computation kept registers saved
// around it. Counts kept by the cache (below), the count byte standing for the
// cache's state, and these plain accesses: 534.9 M instructions against
// 566.9 M for bench/sas's sas_provider_read on 200,000 rows of sasgen --bench
// (a million texts: 32 instructions a text).
struct StringCache {
    void* blocks[kStringClasses][kBlocksPerStringClass];
    // Plain bytes: CountLiveStrings reads other threads' (atomically), which
    // tests ask while no other thread makes or frees strings; atomic bytes here
    // made the compiler compute each one's address first (3 M instructions).
    unsigned char count[kStringClasses];
    // Strings made less strings freed on this thread's slow roads (malloc and
    // free). The thread's live strings are this less the blocks waiting in its
    // cache: a block the inline roads take is one string more and one block
    // waiting fewer, so they count nothing (10 instructions a text value
    // read, allocation and free, where each took 5 for a count).
    std::atomic<long> net;
    CountState state;
};
extern constinit thread_local StringCache stringCache [[gnu::tls_model("local-exec")]];

// The class of a size, or kStringClasses for one too large to cache.
inline std::size_t StringClassOf(std::size_t size) {
    const std::size_t c = (size - 1) / kStringClassBytes;
    return size == 0 || c >= kStringClasses ? kStringClasses : c;
}

// A block of the size's class waiting in the cache, or null. size is never 0
// on these roads: a BSTR's block holds its length.
inline void* TakeWaitingStringBlock(std::size_t size) {
    const std::size_t c = (size - 1) / kStringClassBytes;
    if (c < kStringClasses) [[likely]] {
        // 0 (none waiting) and kCacheClosed both fail the one test.
        const unsigned n = stringCache.count[c] - 1u;
        if (n < kBlocksPerStringClass) [[likely]] {
            stringCache.count[c] = static_cast<unsigned char>(n);
            return stringCache.blocks[c][n];
        }
    }
    return nullptr;
}

inline void FreeStringBlockFast(void* block, std::size_t size) {
    const std::size_t c = (size - 1) / kStringClassBytes;
    if (c < kStringClasses) [[likely]] {
        const unsigned n = stringCache.count[c];
        if (n < kBlocksPerStringClass) [[likely]] {
            stringCache.blocks[c][n] = block;
            stringCache.count[c] = static_cast<unsigned char>(n + 1);
            return;
        }
    }
    FreeStringBlock(block, size);
}

}  // namespace com::detail
