/* The Win32 operations that the program uses, split by area as Windows splits them. */
#ifndef VELDRIN_WINDOWS_H
#define VELDRIN_WINDOWS_H

#include "windef.h"
#include "winerror.h"
#include "libloaderapi.h"
#include "winuser.h"
#include "fileapi.h"
#include "winnls.h"

#endif
