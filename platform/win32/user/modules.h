// Module handles are the dynamic loader's handles of the program and its shared libraries.
#pragma once

#include "windef.h"

namespace win32::user {

// Whether the handle names a module loaded in the process now; only such handles are
// handed to the loader, which trusts whatever it is given.
bool IsLoadedModule(HMODULE module);

}  // namespace win32::user
