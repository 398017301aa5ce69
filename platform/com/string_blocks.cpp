#include "string_blocks.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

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

constinit thread_local StringCache stringCache
    [[gnu::tls_model("local-exec")]]{{kCacheClosed, kCacheClosed, kCacheClosed, kCacheClosed, kCacheClosed,
                                      kCacheClosed, kCacheClosed, kCacheClosed, kCacheClosed},
                                     {},
                                     0,
                                     CountState::Unlisted};

bool stringsOutOfLine = false;

namespace {

static_assert(kStringClasses == 8, "the closed counts above are one per class and kUncachedClass's");

// bench/sas's sas_provider_read on 1,000,000 rows of sasgen --bench data: median
// 0.655 s with a count per thread, against 0.68 s with one shared locked count
// (a shared two-core machine, ten runs each).
struct StringCounts {
    std::mutex mutex;
    std::vector<StringCache*> threads;
    long ofEndedThreads = 0;
};

StringCounts& Strings() {
    static StringCounts* counts = new StringCounts;  // outlives every thread's count
    return *counts;
}

bool CacheWanted() {
    static const bool wanted = VELDRIN_CACHE_STRINGS && std::getenv("OANOCACHE") == nullptr;
    return wanted;
}

// The blocks waiting under a class's count.
std::size_t WaitingUnder(unsigned char count) {
    return count == kCacheClosed ? 0 : count & ~unsigned{kCacheShut};
}

long Waiting(const StringCache& cache) {
    long waiting = 0;
    for (const auto& count : cache.count)
        waiting += static_cast<long>(WaitingUnder(__atomic_load_n(&count, __ATOMIC_RELAXED)));
    return waiting;
}

// Lists the thread's count on its first slow road and opens its cache (shut
// while strings go out of line), and when the thread ends frees what its
// cache holds and folds its count into the ended threads'. Under the lock:
// SetStringsOutOfLine writes every listed thread's counts.
struct ThreadListing {
    ThreadListing() {
        StringCounts& counts = Strings();
        std::lock_guard lock(counts.mutex);
        counts.threads.push_back(&stringCache);
        if (CacheWanted())
            for (std::size_t c = 0; c < kStringClasses; ++c) stringCache.count[c] = stringsOutOfLine ? kCacheShut : 0;
    }
    ~ThreadListing() {
        StringCounts& counts = Strings();
        std::lock_guard lock(counts.mutex);
        long freed = 0;
        for (std::size_t c = 0; c < kStringClasses; ++c) {
            const std::size_t n = WaitingUnder(stringCache.count[c]);
            stringCache.count[c] = kCacheClosed;
            for (std::size_t i = 0; i < n; ++i) std::free(stringCache.texts[c][i] - kStringHeader);
            freed += static_cast<long>(n);
        }
        // The freed blocks were waiting, not live: the count keeps its sum.
        counts.ofEndedThreads += stringCache.net - freed;
        stringCache.net = 0;
        std::erase(counts.threads, &stringCache);
        stringCache.state = CountState::Ended;
    }
};

// The thread's first slow road lists its count and opens its cache.
[[gnu::noinline]] void List() {
    thread_local ThreadListing listing;
    stringCache.state = CountState::Listed;
}

void Count(long n) {
    if (stringCache.state == CountState::Listed) [[likely]] {
        // Only this thread writes its count; CountLiveStrings reads it atomically.
        __atomic_store_n(&stringCache.net, stringCache.net + n, __ATOMIC_RELAXED);
        return;
    }
    // A string made or freed by a thread-local's destructor after the listing ended.
    StringCounts& counts = Strings();
    std::lock_guard lock(counts.mutex);
    counts.ofEndedThreads += n;
}

}  // namespace

StringBlock AllocateStringBlock(std::size_t size) {
    if (stringCache.state == CountState::Unlisted) List();
    const std::size_t c = StringClassOf(size);
    // Whole classes whenever caching is on, even on an ending thread: any
    // thread's cache may take the block once it is freed.
    const bool wholeClass = c != kStringClasses && CacheWanted();
    if (wholeClass) {
        // The slow roads take and give blocks under kCacheShut too, and keep it.
        const unsigned char count = stringCache.count[c];
        const std::size_t n = (count & ~unsigned{kCacheShut}) - 1u;
        if (n < kBlocksPerStringClass) {
            stringCache.count[c] = static_cast<unsigned char>(count - 1);
            return {stringCache.texts[c][n] - kStringHeader, true};
        }
    }
    void* block = std::malloc(wholeClass ? (c + 1) * kStringClassBytes : size);
    if (block != nullptr) Count(1);
    return {block, wholeClass};
}

void FreeStringBlock(void* block, std::size_t size) {
    if (stringCache.state == CountState::Unlisted) List();
    const std::size_t c = StringClassOf(size);
    if (c != kStringClasses) {
        const unsigned char count = stringCache.count[c];
        const std::size_t n = count & ~unsigned{kCacheShut};
        if (n < kBlocksPerStringClass) {
            stringCache.texts[c][n] = static_cast<char*>(block) + kStringHeader;
            stringCache.count[c] = static_cast<unsigned char>(count + 1);
            return;
        }
    }
    std::free(block);
    Count(-1);
}

long CountLiveStrings() {
    StringCounts& counts = Strings();
    std::lock_guard lock(counts.mutex);
    long total = counts.ofEndedThreads;
    for (const StringCache* cache : counts.threads)
        total += __atomic_load_n(&cache->net, __ATOMIC_RELAXED) - Waiting(*cache);
    return total;
}

void SetStringsOutOfLine(bool outOfLine) {
    StringCounts& counts = Strings();
    std::lock_guard lock(counts.mutex);
    stringsOutOfLine = outOfLine;
    for (StringCache* cache : counts.threads) {
        for (std::size_t c = 0; c < kStringClasses; ++c) {
            const unsigned char count = __atomic_load_n(&cache->count[c], __ATOMIC_RELAXED);
            if (count == kCacheClosed) continue;
            __atomic_store_n(&cache->count[c],
                             static_cast<unsigned char>(outOfLine ? count | kCacheShut : count & ~kCacheShut),
                             __ATOMIC_RELAXED);
        }
    }
}

}  // namespace com::detail
