// Inside the COM stand-in: bookkeeping of BSTRs (their live count is kept
// with the string cache, string_blocks.h).
#pragma once

#include <atomic>

namespace com::detail {

// -1 while every allocation is allowed (tests set a budget).
// Hidden: read on every allocation, directly rather than through the GOT.
extern std::atomic<long> stringAllocationsLeft [[gnu::visibility("hidden")]];
bool TakeStringAllocation();
// Sends every allocation out of line (string_blocks.h's SetStringsOutOfLine)
// while a budget is set or tests' own calls are in the table, and back inline
// after.
void SettleStringRoads();
inline bool StringAllocationAllowed() {
    return stringAllocationsLeft.load(std::memory_order_relaxed) < 0 || TakeStringAllocation();
}

}  // namespace com::detail
