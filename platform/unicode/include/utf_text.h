// UTF-16 and UTF-8 into each other, by hand rather than through a platform's
// converter: these conversions never fail, so that a description or a printed
// text is never lost for one bad character. A lone surrogate, and each
// ill-formed stretch of UTF-8 (its longest start of a valid sequence, else one
// byte), becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace utf {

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

}  // namespace utf
