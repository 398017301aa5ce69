// The counts of live objects and strings that tests read.
#include "live_counts.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "com_object.h"
#include "com_standin.h"

namespace {
std::atomic<long> liveObjects{0};
std::atomic<long> allocationsAllowed{-1};

// Strings come and go once per value read: each thread counts its own without
// a locked instruction, and the total is summed when asked for. A string freed
// on another thread than its own makes one count negative; the sum stays right.
// bench/sas's sas_provider_read on 1,000,000 rows of sasgen --bench data: median
// 0.655 s, against 0.68 s with one shared locked count (a shared two-core machine,
// ten runs each).
struct StringCounts {
    std::mutex mutex;
    std::vector<const std::atomic<long>*> threads;
    long ofEndedThreads = 0;
};

StringCounts& Strings() {
    static StringCounts* counts = new StringCounts;  // outlives every thread's count
    return *counts;
}

class ThreadStringCount {
  public:
    ThreadStringCount() {
        StringCounts& counts = Strings();
        std::lock_guard lock(counts.mutex);
        counts.threads.push_back(&live_);
    }
    ~ThreadStringCount() {
        StringCounts& counts = Strings();
        std::lock_guard lock(counts.mutex);
        counts.ofEndedThreads += live_.load(std::memory_order_relaxed);
        std::erase(counts.threads, &live_);
    }
    // Only this thread writes its count, so a plain load and store suffice.
    void Add(long n) { live_.store(live_.load(std::memory_order_relaxed) + n, std::memory_order_relaxed); }

  private:
    std::atomic<long> live_{0};
};

ThreadStringCount& ThisThreadsStrings() {
    thread_local ThreadStringCount count;
    return count;
}
}  // namespace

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
    allocationsAllowed.store(allowed);
}

void com::detail::ObjectCreated() {
    ++liveObjects;
}
void com::detail::ObjectDestroyed() {
    --liveObjects;
}

bool com::detail::StringAllocationAllowed() {
    long allowed = allocationsAllowed.load();
    while (allowed >= 0) {
        if (allowed == 0) return false;
        if (allocationsAllowed.compare_exchange_weak(allowed, allowed - 1)) return true;
    }
    return true;
}
void com::detail::StringAllocated() {
    ThisThreadsStrings().Add(1);
}
void com::detail::StringFreed() {
    ThisThreadsStrings().Add(-1);
}
