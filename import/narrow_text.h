// Conversions between the program's narrow texts (ANSI code page) and the
// UTF-16 strings that ADO takes and gives. Failures raise _com_error.
#pragma once

#include <string>

#include <comdef.h>

// A UTF-16 string owned by the caller, freed with SysFreeString.
class OwnedBstr {
  public:
    OwnedBstr() = default;
    explicit OwnedBstr(BSTR text) : text_(text) {}
    OwnedBstr(const OwnedBstr&) = delete;
    OwnedBstr& operator=(const OwnedBstr&) = delete;
    ~OwnedBstr() { SysFreeString(text_); }
    BSTR get() const { return text_; }
    void reset(BSTR text) {
        SysFreeString(text_);
        text_ = text;
    }

  private:
    BSTR text_ = nullptr;
};

// The narrow text as UTF-16; E_OUTOFMEMORY when no string can be had.
BSTR WideFromNarrow(const std::string& text);

// The UTF-16 text up to its first NUL, as narrow text in `out` (reused, so a
// call costs no allocation once `out` has grown).
void NarrowFromWide(const OLECHAR* text, unsigned length, std::string& out);
