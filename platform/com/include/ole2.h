// OLE: running objects.
#pragma once

#include "objbase.h"
#include "oleauto.h"

// Puts an object into its running state. Every object of the stand-ins runs
// from its creation, so this only checks the pointer.
HRESULT OleRun(LPUNKNOWN pUnknown);
