// Inside the ADO stand-in: UTF-8 and UTF-16 for provider texts.
#pragma once

#include <string>
#include <string_view>

#include "win32_host_text.h"

namespace ado::detail {

// Ill-formed input becomes U+FFFD; a description is never lost for it.
using win32::Utf16ToUtf8;
using win32::Utf8ToUtf16;
// ASCII letters lowered, everything else kept: keys and ProgIDs compare so.
std::u16string AsciiLower(std::u16string_view text);

}  // namespace ado::detail
