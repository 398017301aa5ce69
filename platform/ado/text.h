// Inside the ADO stand-in: UTF-8 and UTF-16 for provider texts.
#pragma once

#include <ole2.h>

#include <string>
#include <string_view>

#include "utf_text.h"

namespace ado::detail {

// OLECHAR is char16_t in the stand-in and a 16-bit wchar_t on Windows: the
// same units either way, which the provider interface holds as char16_t.
inline const char16_t* AsUtf16(const OLECHAR* text) {
    return reinterpret_cast<const char16_t*>(text);
}
inline const OLECHAR* AsOleText(const char16_t* text) {
    return reinterpret_cast<const OLECHAR*>(text);
}
// A BSTR's text; a null BSTR is the empty text.
inline std::u16string_view TextOf(BSTR text) {
    return {text != nullptr ? AsUtf16(text) : u"", SysStringLen(text)};
}

// Ill-formed input becomes U+FFFD; a description is never lost for it.
using utf::Utf16ToUtf8;
using utf::Utf8ToUtf16;
// ASCII letters lowered, everything else kept: keys and ProgIDs compare so.
std::u16string AsciiLower(std::u16string_view text);

}  // namespace ado::detail
