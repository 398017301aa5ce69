// Test-only: the COM stand-in's allocations that tests make fail, one named entry each.
// The exported function calls through its entry; in a program nothing changes the table,
// and every entry holds the stand-in's own function. Never for the program.
#pragma once

#include "oleauto.h"

namespace com::testing {

// Every BSTR is made by one of these; SysAllocString and the _bstr_t copies call
// SysAllocStringLen.
struct AllocationCalls {
    BSTR (*SysAllocStringLen)(const OLECHAR* text, UINT length);
    BSTR (*SysAllocStringByteLen)(LPCSTR bytes, UINT length);
};

// The entries the exported functions call through: a test replaces them to inject a fault,
// assigning a table, and puts the stand-in's back the same way.
class AllocationSeam {
  public:
    // Also sends every allocation through the table, off the inline road of
    // SysAllocStringLen, while the table is not the stand-in's own.
    AllocationSeam& operator=(const AllocationCalls& calls);
    operator const AllocationCalls&() const;
};
AllocationSeam& OverridableAllocationCalls();

// The stand-in's own functions, for a replacement to hand on to.
const AllocationCalls& StandInAllocationCalls();

}  // namespace com::testing
