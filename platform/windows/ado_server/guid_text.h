// A GUID from its text at compile time, so that an interface of our own names
// its id as the stand-in's VELDRIN_UUID does: VELDRIN_UUID(type, "6E1B3C2A-...").
#pragma once

#include <guiddef.h>

namespace com::detail {

constexpr unsigned HexDigit(char c) {
    return c >= '0' && c <= '9'   ? unsigned(c - '0')
           : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                                  : unsigned(c - 'A' + 10);
}

constexpr unsigned long HexAt(const char* text, int at, int digits) {
    unsigned long value = 0;
    for (int i = 0; i < digits; ++i) value = value * 16 + HexDigit(text[at + i]);
    return value;
}

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX"
constexpr GUID GuidOf(const char* text) {
    return {HexAt(text, 0, 8),
            static_cast<unsigned short>(HexAt(text, 9, 4)),
            static_cast<unsigned short>(HexAt(text, 14, 4)),
            {static_cast<unsigned char>(HexAt(text, 19, 2)), static_cast<unsigned char>(HexAt(text, 21, 2)),
             static_cast<unsigned char>(HexAt(text, 24, 2)), static_cast<unsigned char>(HexAt(text, 26, 2)),
             static_cast<unsigned char>(HexAt(text, 28, 2)), static_cast<unsigned char>(HexAt(text, 30, 2)),
             static_cast<unsigned char>(HexAt(text, 32, 2)), static_cast<unsigned char>(HexAt(text, 34, 2))}};
}

}  // namespace com::detail

#define VELDRIN_UUID(type, text)                                \
    extern "C++" {                                              \
    template <>                                                 \
    inline const GUID& __mingw_uuidof<type>() {                 \
        static constexpr GUID id = ::com::detail::GuidOf(text); \
        return id;                                              \
    }                                                           \
    template <>                                                 \
    inline const GUID& __mingw_uuidof<type*>() {                \
        return __mingw_uuidof<type>();                          \
    }                                                           \
    }                                                           \
    static_assert(sizeof(text) == 37, "a GUID's text has 36 characters")
