/* The Win32 operations that the program uses, split by area as Windows splits them. */
#pragma once

#include "fileapi.h"
#include "libloaderapi.h"
#include "windef.h"
#include "winerror.h"
#include "winnls.h"
#include "winuser.h"
