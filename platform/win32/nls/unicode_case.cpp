#include "unicode_case.h"

#include <clocale>
#include <cwctype>

#include <locale.h>
#include <wctype.h>

namespace win32::nls {
namespace {

// A locale object of our own, so that the process's locale stays the user's.
locale_t UnicodeLocale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

char32_t AsciiLower(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c + 32 : c;
}
char32_t AsciiUpper(char32_t c) {
    return c >= U'a' && c <= U'z' ? c - 32 : c;
}

}  // namespace

char32_t LowerCaseOf(char32_t character) {
    const locale_t locale = UnicodeLocale();
    if (locale == nullptr) return AsciiLower(character);
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(character), locale));
}

char32_t UpperCaseOf(char32_t character) {
    const locale_t locale = UnicodeLocale();
    if (locale == nullptr) return AsciiUpper(character);
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(character), locale));
}

}  // namespace win32::nls
