// Test-only: settings that the stand-in otherwise takes once from the environment.
// Never for the program.
#pragma once

#include <string_view>

#include "windef.h"

namespace win32::testing {

// Replaces the ANSI code page taken from LC_ALL, LC_CTYPE or LANG.
void UseAnsiCodePage(UINT codePage);

// Replaces the drive map taken from VELDRIN_DRIVES; same syntax ("C=/srv/data;D=/mnt/x").
void UseDriveMap(std::string_view setting);

}  // namespace win32::testing
