/* Modules: which are loaded, and the program's own file name. */
#ifndef VELDRIN_LIBLOADERAPI_H
#define VELDRIN_LIBLOADERAPI_H

#include "windef.h"

#ifdef __cplusplus
extern "C" {
#endif

HMODULE GetModuleHandleA(LPCSTR moduleName);
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

#ifdef __cplusplus
}
#endif

#endif
