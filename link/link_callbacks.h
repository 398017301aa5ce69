// The two functions the link library calls back while it waits.
#pragma once

#include "mathlink.h"

// Dispatches at most one pending window message; nonzero (a quit was
// requested, perhaps by that very message) ends the library's wait.
int PumpOneMessage(MLINK link, MLYieldParameters parameters);

// Terminate sets quitRequested and abortPending; interrupt and abort set
// abortPending; any other code does nothing.
void HandleLinkMessage(MLINK link, int code, int parameter);
