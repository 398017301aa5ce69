// Unicode letter case without touching the process's locale.
#pragma once

namespace win32::nls {

char32_t LowerCaseOf(char32_t character);
char32_t UpperCaseOf(char32_t character);

}  // namespace win32::nls
