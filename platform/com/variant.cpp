// VARIANT lifetime: initialise, clear, copy.
#include <cstring>

#include "oleauto.h"
#include "variant_types.h"

using com::detail::IsValidVariantType;

HRESULT VariantClear(VARIANTARG* pvarg) {
    if (pvarg == nullptr) return E_INVALIDARG;
    if (!IsValidVariantType(pvarg->vt)) return DISP_E_BADVARTYPE;
    switch (pvarg->vt) {
        case VT_BSTR: SysFreeString(pvarg->bstrVal); break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            if (pvarg->punkVal != nullptr) pvarg->punkVal->Release();
            break;
        default: break;
    }
    VariantInit(pvarg);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
    if (pvargDest == nullptr || pvargSrc == nullptr) return E_INVALIDARG;
    if (pvargDest == pvargSrc) return S_OK;
    if (!IsValidVariantType(pvargSrc->vt)) return DISP_E_BADVARTYPE;
    if (HRESULT hr = VariantClear(pvargDest); FAILED(hr)) return hr;
    std::memcpy(static_cast<void*>(pvargDest), pvargSrc, sizeof(VARIANT));
    switch (pvargSrc->vt) {
        case VT_BSTR:
            if (pvargSrc->bstrVal != nullptr) {
                pvargDest->bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(pvargSrc->bstrVal),
                                                           SysStringByteLen(pvargSrc->bstrVal));
                if (pvargDest->bstrVal == nullptr) {
                    VariantInit(pvargDest);
                    return E_OUTOFMEMORY;
                }
            }
            break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            if (pvargDest->punkVal != nullptr) pvargDest->punkVal->AddRef();
            break;
        default: break;
    }
    return S_OK;
}
