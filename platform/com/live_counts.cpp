// The counts of live objects and strings that tests read.
#include "live_counts.h"

#include <atomic>

#include "com_object.h"
#include "com_standin.h"

namespace {
std::atomic<long> liveObjects{0};
std::atomic<long> liveStrings{0};
std::atomic<long> allocationsAllowed{-1};
}  // namespace

long com::LiveObjectCount() { return liveObjects.load(); }
long com::LiveStringCount() { return liveStrings.load(); }
void com::FailStringAllocationsAfter(long allowed) { allocationsAllowed.store(allowed); }

void com::detail::ObjectCreated() { ++liveObjects; }
void com::detail::ObjectDestroyed() { --liveObjects; }

bool com::detail::StringAllocationAllowed() {
    long allowed = allocationsAllowed.load();
    while (allowed >= 0) {
        if (allowed == 0) return false;
        if (allocationsAllowed.compare_exchange_weak(allowed, allowed - 1)) return true;
    }
    return true;
}
void com::detail::StringAllocated() { ++liveStrings; }
void com::detail::StringFreed() { --liveStrings; }
