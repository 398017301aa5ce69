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

// The entries the exported functions call through: a test replaces one to inject a fault.
AllocationCalls& OverridableAllocationCalls();

// The stand-in's own functions, for a replacement to hand on to.
const AllocationCalls& StandInAllocationCalls();

}  // namespace com::testing
