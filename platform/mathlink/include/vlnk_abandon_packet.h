/* VlnkAbandonPacket: this link library's own operation (the library of the VLNK
 * protocol, docs/link-protocol.md); the published link library has no such call,
 * hence a name outside the ML family.
 *
 * Drops the packet being written: what is still buffered is discarded and the
 * peer is told to drop whatever of the packet it has already received. */
#pragma once

#include "mathlink.h"

#ifdef __cplusplus
extern "C" {
#endif

int VlnkAbandonPacket(MLINK link);

#ifdef __cplusplus
}
#endif
