// OLE Automation's base types: OLECHAR, BSTR, VARTYPE, DATE, CY, DECIMAL.
#pragma once

#include "windef.h"

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
#define OLESTR(str) u##str

// A length-prefixed UTF-16 string; may hold NULs, and is NUL-terminated too.
typedef OLECHAR* BSTR;

typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

typedef LONG SCODE;
typedef float FLOAT;
typedef double DOUBLE;
typedef DWORD LCID;
typedef LONG DISPID;

// Days since 30 December 1899; the fraction is the time of day.
typedef double DATE;

// Currency: a 64-bit integer in units of 1/10000.
typedef union tagCY {
    __extension__ struct {
        ULONG Lo;
        LONG Hi;
    };
    LONGLONG int64;
} CY;

// A 96-bit integer with a sign and a power-of-ten scale.
typedef struct tagDEC {
    USHORT wReserved;
    BYTE scale;
    BYTE sign;  // DECIMAL_NEG or 0
    ULONG Hi32;
    ULONGLONG Lo64;
} DECIMAL;
#define DECIMAL_NEG ((BYTE)0x80)

enum VARENUM {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0xfff,
};
