// Test-only: the link library's calls that tests make fail, one named entry each. The
// exported function calls through its entry; in a program nothing changes the table, and
// every entry holds the library's own function. Never for the program.
#pragma once

#include "mathlink.h"

namespace ml::testing {

struct LinkCalls {
    int (*MLPutFunction)(MLINK link, const char* head, int count);
};

// The entries the exported functions call through: a test replaces one to inject a fault.
LinkCalls& OverridableCalls();

// The library's own functions, for a replacement to hand on to.
const LinkCalls& LibraryCalls();

}  // namespace ml::testing
