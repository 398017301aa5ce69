// For other stand-ins only, never for the program: the code page stand-in's own text
// rules, so that every stand-in converts texts as it does.
#pragma once

#include <string>
#include <string_view>

#include "windef.h"

namespace win32 {

// The name iconv opens a code page by, or nullptr when the stand-in has no converter
// for it (MultiByteToWideChar then fails, as on Windows for a code page it lacks).
const char* IconvNameOf(UINT codePage);

// UTF-16 and UTF-8 into each other. Nothing is lost for a bad character: a lone
// surrogate, and each ill-formed stretch of UTF-8 (its longest start of a valid
// sequence, else one byte), becomes U+FFFD.
void AppendUtf8(std::u16string_view utf16, std::string& utf8);
void AppendUtf16(std::string_view utf8, std::u16string& utf16);

inline std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string utf8;
    AppendUtf8(utf16, utf8);
    return utf8;
}

inline std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string utf16;
    AppendUtf16(utf8, utf16);
    return utf16;
}

}  // namespace win32
