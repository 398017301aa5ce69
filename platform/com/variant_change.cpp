// VariantChangeType: every value type to text; a type to itself.
#include <cstring>
#include <optional>
#include <string>

#include "date_text.h"
#include "number_text.h"
#include "oleauto.h"
#include "variant_types.h"

using namespace com::detail;

namespace {

std::size_t ValueSize(VARTYPE vt) {
    switch (vt) {
        case VT_I1:
        case VT_UI1: return 1;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL: return 2;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_R4:
        case VT_ERROR: return 4;
        case VT_BSTR:
        case VT_UNKNOWN:
        case VT_DISPATCH: return sizeof(void*);
        default: return 8;
    }
}

// The value a VT_BYREF variant points at, as a variant of its own (not owning).
VARIANT Dereferenced(const VARIANT& source) {
    const VARTYPE base = source.vt & ~VT_BYREF;
    if (base == VT_VARIANT) return *static_cast<const VARIANT*>(source.byref);
    VARIANT value;
    VariantInit(&value);
    value.vt = base;
    if (base == VT_DECIMAL) {
        value.decVal = *static_cast<const DECIMAL*>(source.byref);
        value.vt = VT_DECIMAL;  // DECIMAL's first field lies over vt
    } else {
        std::memcpy(&value.llVal, source.byref, ValueSize(base));
    }
    return value;
}

// The text of a value, or the HRESULT that says why there is none. Text
// values and VT_EMPTY come out as UTF-16 directly; the rest is ASCII.
struct Text {
    HRESULT hr = S_OK;
    std::string ascii;
};

Text ToText(const VARIANT& v, USHORT flags) {
    switch (v.vt) {
        case VT_EMPTY: return {};
        case VT_I1: return {S_OK, SignedText(v.cVal)};
        case VT_I2: return {S_OK, SignedText(v.iVal)};
        case VT_I4: return {S_OK, SignedText(v.lVal)};
        case VT_INT: return {S_OK, SignedText(v.intVal)};
        case VT_I8: return {S_OK, SignedText(v.llVal)};
        case VT_UI1: return {S_OK, UnsignedText(v.bVal)};
        case VT_UI2: return {S_OK, UnsignedText(v.uiVal)};
        case VT_UI4: return {S_OK, UnsignedText(v.ulVal)};
        case VT_UINT: return {S_OK, UnsignedText(v.uintVal)};
        case VT_UI8: return {S_OK, UnsignedText(v.ullVal)};
        case VT_R4: return {S_OK, RealText(v.fltVal, 7)};
        case VT_R8: return {S_OK, RealText(v.dblVal, 15)};
        case VT_CY: return {S_OK, CurrencyText(v.cyVal)};
        case VT_DECIMAL: return {S_OK, DecimalText(v.decVal)};
        case VT_DATE: {
            auto text = DateText(v.date, 0);
            if (!text) return {E_INVALIDARG, {}};
            return {S_OK, *text};
        }
        case VT_BOOL:
            if (flags & VARIANT_ALPHABOOL) return {S_OK, v.boolVal ? "True" : "False"};
            return {S_OK, v.boolVal ? "-1" : "0"};
        default:  // VT_NULL, VT_ERROR; objects have no default value here
            return {DISP_E_TYPEMISMATCH, {}};
    }
}

HRESULT ChangeToText(VARIANT& result, const VARIANT& source, USHORT flags) {
    if (source.vt == VT_BSTR) {
        VariantInit(&result);
        return VariantCopy(&result, &source);
    }
    Text text = ToText(source, flags);
    if (FAILED(text.hr)) return text.hr;
    std::u16string wide(text.ascii.begin(), text.ascii.end());
    BSTR value = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (value == nullptr) return E_OUTOFMEMORY;
    VariantInit(&result);
    result.vt = VT_BSTR;
    result.bstrVal = value;
    return S_OK;
}

}  // namespace

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt) {
    if (pvargDest == nullptr || pvarSrc == nullptr) return E_INVALIDARG;
    if (!IsValidVariantType(pvarSrc->vt) || !IsValidVariantType(vt)) return DISP_E_BADVARTYPE;
    const VARIANT source = (pvarSrc->vt & VT_BYREF) ? Dereferenced(*pvarSrc) : *pvarSrc;
    if ((source.vt & VT_BYREF) || !IsValueType(source.vt)) return DISP_E_BADVARTYPE;

    VARIANT result;
    VariantInit(&result);
    HRESULT hr;
    if (source.vt == vt)
        hr = VariantCopy(&result, &source);
    else if (vt == VT_BSTR)
        hr = ChangeToText(result, source, wFlags);
    else
        hr = E_NOTIMPL;  // the stand-in converts to text only
    if (FAILED(hr)) return hr;
    // Only now: the destination may be the source.
    if (HRESULT cleared = VariantClear(pvargDest); FAILED(cleared)) {
        VariantClear(&result);
        return cleared;
    }
    *pvargDest = result;
    return S_OK;
}
