// Only in the stand-in: what tests use to watch COM and to register classes.
#pragma once

#include "unknwn.h"

namespace com {

// COM objects of the stand-ins alive now (ADO objects, error objects, ...).
long LiveObjectCount();
// BSTRs allocated and not yet freed.
long LiveStringCount();

// Lets the next `allowed` BSTR allocations succeed and fails the ones after,
// as a system out of memory would; a negative count fails none (the default).
void FailStringAllocationsAfter(long allowed);

// Creates an object of a class for CoCreateInstance, queried for riid.
using ClassFactoryFunction = HRESULT (*)(REFIID riid, void** ppv);
// Adds (or replaces) a class in the table that CoCreateInstance consults.
void RegisterClass(REFCLSID clsid, ClassFactoryFunction create);

}  // namespace com
