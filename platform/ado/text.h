// Inside the ADO stand-in: UTF-8 and UTF-16 for provider texts.
#pragma once

#include <string>
#include <string_view>

namespace ado::detail {

// Ill-formed input becomes U+FFFD; a description is never lost for it.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// ASCII letters lowered, everything else kept: keys and ProgIDs compare so.
std::u16string AsciiLower(std::u16string_view text);

}  // namespace ado::detail
