/* What this link library offers beyond the published link operations.
 *
 * A program that uses these runs only on this library; everything else it
 * calls is in mathlink.h.
 */
#pragma once

#include <stddef.h>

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

/* A token as it stands in the link's incoming buffer. Only the fields of its
 * type hold its value. */
typedef struct MLTokenView {
    int type; /* MLTKFUNC, MLTKSTR, MLTKSYM, MLTKINT or MLTKREAL */
    /* A string, symbol or function head: `length` bytes, not NUL-terminated. */
    const char* text;
    size_t length;
    int count; /* the arguments of a function */
    int integer;
    double real;
} MLTokenView;

/* Reads the next token, whatever its kind: what MLGetType and then the read of
 * that kind give, in one call and without a copy of the text. The text stays
 * valid until the next read from the link, and is not to be disowned. 0 on an
 * error, as the other reads. */
int MLGetTokenView(MLINK link, MLTokenView* token);

#ifdef __cplusplus
}
#endif
