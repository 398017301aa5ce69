// OLE Automation's functions: strings, variants, error information.
#pragma once

#include <cstring>

#include "oaidl.h"

BSTR SysAllocString(const OLECHAR* psz);
// psz may be null: then the string's `ui` characters are zeros.
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui);
BSTR SysAllocStringByteLen(LPCSTR psz, UINT len);
void SysFreeString(BSTR bstrString);

// Inline, as the three below are: each runs once or twice per value read, and
// a call costs more than the work.
// A BSTR's byte length sits in the 4 bytes before its text.
inline UINT SysStringByteLen(BSTR bstr) {
    if (bstr == nullptr) return 0;
    UINT length;
    std::memcpy(&length, reinterpret_cast<const char*>(bstr) - sizeof length, sizeof length);
    return length;
}
inline UINT SysStringLen(BSTR pbstr) {
    return SysStringByteLen(pbstr) / sizeof(OLECHAR);
}

inline void VariantInit(VARIANTARG* pvarg) {
    pvarg->vt = VT_EMPTY;
    pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
}
HRESULT VariantClear(VARIANTARG* pvarg);
HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);

#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02
#define VARIANT_NOUSEROVERRIDE 0x04
#define VARIANT_LOCALBOOL 0x10

// Converts for the invariant locale. pvargDest may be pvarSrc.
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt);

HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo);
// The calling thread's error object: SetErrorInfo replaces it (null clears);
// GetErrorInfo hands it over and clears it, S_FALSE when there is none.
HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo);
HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo);
