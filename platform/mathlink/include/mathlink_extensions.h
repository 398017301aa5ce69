/* What this link library offers beyond the published link operations.
 *
 * A program that uses these runs only on this library; everything else it
 * calls is in mathlink.h.
 */
#pragma once

#include "mathlink.h"
#include "vlnk_abandon_packet.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Error codes of this library's own: a peer that does not speak its protocol, an abandoned packet,
 * a listener that did not prove that it knows the link's secret. */
#define MLEHANDSHAKE 1001
#define MLEABANDONED 1002
#define MLEAUTH 1003

/* What went wrong on the link, in words (more precise than MLErrorString). */
const char* MLErrorMessage(MLINK link);

/* The process that a launching link started, or 0. */
long MLLaunchedProcessID(MLINK link);

#ifdef __cplusplus
}
#endif
