// The class objects of ADO's Connection and Recordset, as DllGetClassObject hands them out.
#pragma once

#include <objbase.h>

namespace ado::server {

// The class object of a class this server makes, asked for as iid; CLASS_E_CLASSNOTAVAILABLE
// for any other class.
HRESULT ClassObjectOf(REFCLSID clsid, REFIID iid, void** object);

}  // namespace ado::server
