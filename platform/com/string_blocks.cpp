#include "string_blocks.h"

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define VELDRIN_CACHE_STRINGS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELDRIN_CACHE_STRINGS 0
#endif
#endif
#ifndef VELDRIN_CACHE_STRINGS
#define VELDRIN_CACHE_STRINGS 1
#endif

namespace com::detail {
namespace {

constexpr std::size_t kClassBytes = 32;
constexpr std::size_t kClasses = 8;  // blocks of up to 256 bytes
constexpr std::size_t kBlocksPerClass = 4;

enum class State : unsigned char { Unknown, Open, Off };

// Trivially destructible, so a string freed by another thread-local's
// destructor after the reaper ran finds the cache off, not a dead object.
struct Cache {
    void* blocks[kClasses][kBlocksPerClass];
    unsigned char count[kClasses];
    State state;
};
thread_local Cache cache;

struct Reaper {
    ~Reaper() {
        cache.state = State::Off;
        for (std::size_t c = 0; c < kClasses; ++c)
            while (cache.count[c] > 0) std::free(cache.blocks[c][--cache.count[c]]);
    }
};

// The class of a size, or kClasses for one too large to cache.
std::size_t ClassOf(std::size_t size) {
    const std::size_t c = (size - 1) / kClassBytes;
    return size == 0 || c >= kClasses ? kClasses : c;
}

bool CacheWanted() {
    static const bool wanted = VELDRIN_CACHE_STRINGS && std::getenv("OANOCACHE") == nullptr;
    return wanted;
}

[[gnu::noinline]] bool OpenOnFirstUse() {
    if (!CacheWanted()) {
        cache.state = State::Off;
        return false;
    }
    thread_local Reaper reaper;  // frees what the thread leaves behind
    cache.state = State::Open;
    return true;
}

bool CacheOpen() {
    if (cache.state == State::Open) [[likely]]
        return true;
    return cache.state == State::Unknown && OpenOnFirstUse();
}

}  // namespace

void* AllocateStringBlock(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c != kClasses) {
        if (CacheOpen() && cache.count[c] > 0) return cache.blocks[c][--cache.count[c]];
        // Whole classes whenever caching is on, even on an ending thread:
        // any thread's cache may take the block once it is freed.
        if (CacheWanted()) return std::malloc((c + 1) * kClassBytes);
    }
    return std::malloc(size);
}

void FreeStringBlock(void* block, std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c != kClasses) {
        if (CacheOpen() && cache.count[c] < kBlocksPerClass) {
            cache.blocks[c][cache.count[c]++] = block;
            return;
        }
    }
    std::free(block);
}

}  // namespace com::detail
