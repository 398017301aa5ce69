/* Path helpers of the shell's light-weight utility library. */
#pragma once

#include "windef.h"

#ifdef __cplusplus
extern "C" {
#endif

BOOL PathIsUNCA(LPCSTR path);

#ifdef __cplusplus
}
#endif
