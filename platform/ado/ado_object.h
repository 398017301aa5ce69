// Inside the ADO stand-in: what every ADO object shares. Late binding
// through IDispatch is not provided: the program binds early. One thread uses
// an open connection and its recordsets at a time; only their counts are safe
// from any thread.
#pragma once

#include <new>

#include "com_object.h"
#include "msado15.h"

namespace ado::detail {

// Counted is com::Object, or com::BiasedObject for an object counted up and
// down once per value read.
template <template <typename...> class Counted, typename... Interfaces>
class AdoObjectOf : public Counted<Interfaces..., ISupportErrorInfo> {
  public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override {
        if (pctinfo == nullptr) return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
        if (ppTInfo != nullptr) *ppTInfo = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
};

template <typename... Interfaces>
using AdoObject = AdoObjectOf<com::Object, Interfaces...>;

// A new object of a class, queried for riid, as CoCreateInstance hands it out:
// the stand-in's class table and the server's class factories make them so.
template <typename Object>
HRESULT CreateObject(REFIID riid, void** ppv) {
    auto* object = new (std::nothrow) Object;
    if (object == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

}  // namespace ado::detail
