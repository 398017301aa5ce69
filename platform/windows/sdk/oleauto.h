// mingw's oleauto.h, with VariantChangeType taking its source as const, as the
// Windows SDK declares it (mingw's declaration lacks the const).
#pragma once

#include_next <oleauto.h>

#ifdef __cplusplus
inline HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt) {
    return ::VariantChangeType(pvargDest, const_cast<VARIANTARG*>(pvarSrc), wFlags, vt);
}
#endif
