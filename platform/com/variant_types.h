// Inside the COM stand-in: which VARTYPEs a VARIANT may hold.
#pragma once

#include "oaidl.h"

namespace com::detail {

// The value types, without VT_BYREF; SAFEARRAYs are not provided.
constexpr bool IsValueType(VARTYPE vt) {
    return (vt <= VT_DECIMAL) || (vt >= VT_I1 && vt <= VT_UINT);
}

constexpr bool IsValidVariantType(VARTYPE vt) {
    if (vt & VT_BYREF) {
        const VARTYPE base = vt & ~VT_BYREF;
        return base != VT_EMPTY && base != VT_NULL && IsValueType(base);
    }
    return IsValueType(vt);
}

}  // namespace com::detail
