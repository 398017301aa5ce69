// The status window's title names the link it serves.
#pragma once

#include "mathlink.h"
#include "windef.h"

// Appends "(" name ")" to the window's title, within 63 characters, the name
// cut as needed. 0 when there was no storage for a copy of the name.
int AddLinkNameToTitle(HWND window, MLINK link);
