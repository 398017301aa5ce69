// Inside the COM stand-in: bookkeeping of BSTRs.
#pragma once

#include <atomic>

namespace com::detail {

// -1 while every allocation is allowed (tests set a budget).
extern std::atomic<long> stringAllocationsLeft;
bool TakeStringAllocation();
inline bool StringAllocationAllowed() {
    return stringAllocationsLeft.load(std::memory_order_relaxed) < 0 || TakeStringAllocation();
}

// Strings come and go once per value read: each thread counts its own without
// a locked instruction, and the total is summed when asked for. A string freed
// on another thread than its own makes one count negative; the sum stays right.
// Trivially constructed and destroyed, so the count needs no guard of a
// thread-local's first use and is inlined: 6 instructions a string, where the
// call took 10.
enum class CountState : unsigned char { Unlisted, Listed, Ended };
struct ThreadStringCount {
    std::atomic<long> live;
    CountState state;
};
extern constinit thread_local ThreadStringCount threadStrings;
void AddStringsSlow(long n);

inline void AddStrings(long n) {
    if (threadStrings.state != CountState::Listed) [[unlikely]] {
        AddStringsSlow(n);
        return;
    }
    // Only this thread writes its count, so a plain load and store suffice.
    threadStrings.live.store(threadStrings.live.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}
inline void StringAllocated() {
    AddStrings(1);
}
inline void StringFreed() {
    AddStrings(-1);
}

}  // namespace com::detail
