// mingw's oleauto.h, with VariantChangeType taking its source as const, as the
// Windows SDK declares it (mingw's declaration lacks the const).
#pragma once
// Read as the system header it stands for: #include_next is a GCC extension.
#pragma GCC system_header

#include_next <oleauto.h>

#ifdef __cplusplus
inline HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt) {
    return ::VariantChangeType(pvargDest, const_cast<VARIANTARG*>(pvarSrc), wFlags, vt);
}
#endif
