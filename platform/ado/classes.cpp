// Puts the Connection and Recordset classes into COM's class table at start-up,
// in every program that links the ADO stand-in (whole, so that this runs).
#include <new>

#include "com_standin.h"
#include "connection.h"
#include "recordset.h"

namespace ado {

namespace {

template <typename Object>
HRESULT Create(REFIID riid, void** ppv) {
    auto* object = new (std::nothrow) Object;
    if (object == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

[[maybe_unused]] const bool registered = [] {
    com::RegisterClass(__uuidof(ADODB::Connection), Create<detail::ConnectionObject>);
    com::RegisterClass(__uuidof(ADODB::Recordset), Create<detail::RecordsetObject>);
    return true;
}();

}  // namespace

}  // namespace ado
