/* Modules: which are loaded, and the program's own file name. */
#pragma once

#include "windef.h"

#ifdef __cplusplus
extern "C" {
#endif

HMODULE GetModuleHandleA(LPCSTR moduleName);
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

#ifdef __cplusplus
}
#endif
