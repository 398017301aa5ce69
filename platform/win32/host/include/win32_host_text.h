// For other stand-ins only, never for the program: the code page stand-in's own text
// rules, so that every stand-in converts texts as it does.
#pragma once

#include <string>
#include <string_view>

#include "utf_text.h"
#include "windef.h"

namespace win32 {

// The name iconv opens a code page by, or nullptr when the stand-in has no converter
// for it (MultiByteToWideChar then fails, as on Windows for a code page it lacks).
const char* IconvNameOf(UINT codePage);

// The one UTF codec, under the names the stand-ins use.
using utf::AppendUtf16;
using utf::AppendUtf8;
using utf::Utf16ToUtf8;
using utf::Utf8ToUtf16;

}  // namespace win32
