// GUID, IID and CLSID, and __uuidof as mingw-w64 provides it: a type's
// identifier comes from a specialisation that VELDRIN_UUID declares.
#pragma once

#include <type_traits>

#include "windef.h"

typedef struct _GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
} GUID;

typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

inline constexpr bool IsEqualGUID(REFGUID a, REFGUID b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)
inline constexpr bool operator==(REFGUID a, REFGUID b) {
    return IsEqualGUID(a, b);
}

namespace com::detail {

constexpr unsigned HexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    throw "GUID text holds a character that is not a hex digit";
}

constexpr unsigned long long HexField(const char* text, int from, int digits) {
    unsigned long long value = 0;
    for (int i = 0; i < digits; ++i) value = value * 16 + HexDigit(text[from + i]);
    return value;
}

// "00000556-0000-0010-8000-00AA006D2EA4", braces not included.
template <unsigned N>
constexpr GUID ParseGuid(const char (&text)[N]) {
    static_assert(N == 37, "a GUID is written as 8-4-4-4-12 hex digits");
    if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        throw "GUID text is not in 8-4-4-4-12 form";
    GUID guid{static_cast<DWORD>(HexField(text, 0, 8)),
              static_cast<WORD>(HexField(text, 9, 4)),
              static_cast<WORD>(HexField(text, 14, 4)),
              {}};
    guid.Data4[0] = static_cast<BYTE>(HexField(text, 19, 2));
    guid.Data4[1] = static_cast<BYTE>(HexField(text, 21, 2));
    for (int i = 0; i < 6; ++i) guid.Data4[2 + i] = static_cast<BYTE>(HexField(text, 24 + 2 * i, 2));
    return guid;
}

template <typename T>
struct UuidOf;  // specialised by VELDRIN_UUID for every interface and class

template <typename T>
inline constexpr GUID uuidOf = UuidOf<T>::value;

}  // namespace com::detail

// Declares the identifier of an interface or class; at global scope.
#define VELDRIN_UUID(type, text)                                      \
    template <>                                                       \
    struct com::detail::UuidOf<type> {                                \
        static constexpr GUID value = ::com::detail::ParseGuid(text); \
    }

// Takes a type or an expression (`__uuidof(this)` in a member of the interface).
#define __uuidof(x) \
    (::com::detail::uuidOf<std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<__typeof__(x)>>>>)
