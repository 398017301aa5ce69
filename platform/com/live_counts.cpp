// The counts of live objects and strings that tests read.
#include "live_counts.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "com_object.h"
#include "com_standin.h"

namespace {
std::atomic<long> liveObjects{0};

// bench/sas's sas_provider_read on 1,000,000 rows of sasgen --bench data: median
// 0.655 s with a count per thread, against 0.68 s with one shared locked count
// (a shared two-core machine, ten runs each).
struct StringCounts {
    std::mutex mutex;
    std::vector<const std::atomic<long>*> threads;
    long ofEndedThreads = 0;
};

StringCounts& Strings() {
    static StringCounts* counts = new StringCounts;  // outlives every thread's count
    return *counts;
}

// Lists the thread's count on its first string, and folds it into the ended
// threads' total when the thread ends.
struct CountListing {
    CountListing() {
        StringCounts& counts = Strings();
        std::lock_guard lock(counts.mutex);
        counts.threads.push_back(&com::detail::threadStrings.live);
    }
    ~CountListing() {
        StringCounts& counts = Strings();
        std::lock_guard lock(counts.mutex);
        counts.ofEndedThreads += com::detail::threadStrings.live.load(std::memory_order_relaxed);
        com::detail::threadStrings.live.store(0, std::memory_order_relaxed);
        std::erase(counts.threads, &com::detail::threadStrings.live);
        com::detail::threadStrings.state = com::detail::CountState::Ended;
    }
};
}  // namespace

std::atomic<long> com::detail::stringAllocationsLeft{-1};
constinit thread_local com::detail::ThreadStringCount com::detail::threadStrings{};

void com::detail::AddStringsSlow(long n) {
    if (threadStrings.state == CountState::Unlisted) {
        thread_local CountListing listing;
        threadStrings.state = CountState::Listed;
        threadStrings.live.store(threadStrings.live.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
        return;
    }
    // A string freed by a thread-local's destructor after the listing ended.
    StringCounts& counts = Strings();
    std::lock_guard lock(counts.mutex);
    counts.ofEndedThreads += n;
}

long com::LiveObjectCount() {
    return liveObjects.load();
}
long com::LiveStringCount() {
    StringCounts& counts = Strings();
    std::lock_guard lock(counts.mutex);
    long total = counts.ofEndedThreads;
    for (const std::atomic<long>* count : counts.threads) total += count->load(std::memory_order_relaxed);
    return total;
}
void com::FailStringAllocationsAfter(long allowed) {
    detail::stringAllocationsLeft.store(allowed);
}

void com::detail::ObjectCreated() {
    ++liveObjects;
}
void com::detail::ObjectDestroyed() {
    --liveObjects;
}

bool com::detail::TakeStringAllocation() {
    long allowed = stringAllocationsLeft.load();
    while (allowed >= 0) {
        if (allowed == 0) return false;
        if (stringAllocationsLeft.compare_exchange_weak(allowed, allowed - 1)) return true;
    }
    return true;
}
