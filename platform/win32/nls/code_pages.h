// What the stand-in knows about a code page: which one CP_ACP and friends stand for,
// its lead bytes, and the name iconv gives it (IconvNameOf in win32_host_text.h).
#pragma once

#include <span>
#include <string_view>

#include "windef.h"

namespace win32::nls {

// CP_ACP, CP_THREAD_ACP and CP_OEMCP become real code page numbers; others stay.
UINT ResolveCodePage(UINT codePage);

bool IsDoubleByteCodePage(UINT codePage);
bool IsLeadByteIn(UINT codePage, BYTE byte);

// The ANSI code page a user with this locale (as in LC_ALL, LC_CTYPE, LANG) would have.
UINT AnsiCodePageOfLocale(std::string_view localeName);

struct CodePageName {
    UINT codePage;
    const char* iconvName;
};

// Every code page that has a converter, with the name iconv opens it by.
std::span<const CodePageName> CodePageNames();

// The character a conversion puts for what the code page cannot represent.
inline constexpr char kDefaultChar = '?';
inline constexpr char16_t kReplacementCharacter = u'\uFFFD';

}  // namespace win32::nls
