// Hands one call packet to the handler its definition index names.
#pragma once

#include "mathlink.h"

// Called right after MLNextPacket gave CALLPKT. A packet that names no entry
// or holds the wrong arguments, and a handler that fails, are answered
// $Failed with no message. 1 when the call was answered and the packet closed.
int DispatchCallPacket(MLINK link);
