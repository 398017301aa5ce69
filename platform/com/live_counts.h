// Inside the COM stand-in: bookkeeping of BSTRs.
#pragma once

namespace com::detail {
bool StringAllocationAllowed();
void StringAllocated();
void StringFreed();
}  // namespace com::detail
