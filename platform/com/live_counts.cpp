// The counts of live objects and strings that tests read.
#include "live_counts.h"

#include <atomic>

#include "biased_object.h"
#include "com_object.h"
#include "com_standin.h"
#include "string_blocks.h"

namespace {
std::atomic<long> liveObjects{0};
}  // namespace

std::atomic<long> com::detail::stringAllocationsLeft{-1};

long com::LiveObjectCount() {
    detail::SettleQueuedCounts();  // objects this thread owns that others released last
    return liveObjects.load();
}
long com::LiveStringCount() {
    return detail::CountLiveStrings();
}
void com::FailStringAllocationsAfter(long allowed) {
    detail::stringAllocationsLeft.store(allowed);
    detail::SettleStringRoads();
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
