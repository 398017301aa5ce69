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

constinit thread_local StringCache stringCache{};

namespace {

struct Reaper {
    ~Reaper() {
        stringCache.state = CacheState::Off;
        for (std::size_t c = 0; c < kStringClasses; ++c)
            while (stringCache.count[c] > 0) std::free(stringCache.blocks[c][--stringCache.count[c]]);
    }
};

bool CacheWanted() {
    static const bool wanted = VELDRIN_CACHE_STRINGS && std::getenv("OANOCACHE") == nullptr;
    return wanted;
}

[[gnu::noinline]] bool OpenOnFirstUse() {
    if (!CacheWanted()) {
        stringCache.state = CacheState::Off;
        return false;
    }
    thread_local Reaper reaper;  // frees what the thread leaves behind
    stringCache.state = CacheState::Open;
    return true;
}

bool CacheOpen() {
    if (stringCache.state == CacheState::Open) [[likely]]
        return true;
    return stringCache.state == CacheState::Unknown && OpenOnFirstUse();
}

}  // namespace

void* AllocateStringBlock(std::size_t size) {
    const std::size_t c = StringClassOf(size);
    if (c != kStringClasses) {
        if (CacheOpen() && stringCache.count[c] > 0) return stringCache.blocks[c][--stringCache.count[c]];
        // Whole classes whenever caching is on, even on an ending thread:
        // any thread's cache may take the block once it is freed.
        if (CacheWanted()) return std::malloc((c + 1) * kStringClassBytes);
    }
    return std::malloc(size);
}

void FreeStringBlock(void* block, std::size_t size) {
    const std::size_t c = StringClassOf(size);
    if (c != kStringClasses) {
        if (CacheOpen() && stringCache.count[c] < kBlocksPerStringClass) {
            stringCache.blocks[c][stringCache.count[c]++] = block;
            return;
        }
    }
    std::free(block);
}

}  // namespace com::detail
