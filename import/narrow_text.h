// The UTF-16 strings that ADO gives, as the program's narrow texts (ANSI code
// page); the other way, _bstr_t converts. Failures raise _com_error.
#pragma once

#include <string>

#include <comdef.h>

// The UTF-16 text up to its first NUL, as narrow text in `out` (reused, so a
// call costs no allocation once `out` has grown). Not _bstr_t's narrow form: that
// allocates a copy for each value, and this runs once per text value read.
void NarrowFromWide(const OLECHAR* text, unsigned length, std::string& out);
