/* Path helpers of the shell's light-weight utility library. */
#ifndef VELDRIN_SHLWAPI_H
#define VELDRIN_SHLWAPI_H

#include "windef.h"

#ifdef __cplusplus
extern "C" {
#endif

BOOL PathIsUNCA(LPCSTR path);

#ifdef __cplusplus
}
#endif

#endif
