// The compiler's COM support classes: _bstr_t and _variant_t.
#pragma once

#include <cstddef>

#include "oleauto.h"

class _variant_t;

// Raises _com_error(hr) with no error information.
[[noreturn]] void _com_issue_error(HRESULT hr);

namespace _com_util {
// Both convert with the ANSI code page and raise _com_error on failure.
BSTR ConvertStringToBSTR(const char* pSrc);
// The caller frees the result with delete[].
char* ConvertBSTRToString(BSTR pSrc);
}  // namespace _com_util

// A counted, shared BSTR. An empty _bstr_t holds no string at all (its
// text is a null pointer); the narrow form is made when asked for.
class _bstr_t {
  public:
    _bstr_t() noexcept = default;
    _bstr_t(const _bstr_t& other) noexcept;
    _bstr_t(_bstr_t&& other) noexcept;
    _bstr_t(const char* s);
    _bstr_t(const OLECHAR* s);
    _bstr_t(const _variant_t& var);
    // fCopy false takes over bstr, which the _bstr_t then frees.
    _bstr_t(BSTR bstr, bool fCopy);
    ~_bstr_t();

    _bstr_t& operator=(const _bstr_t& other) noexcept;
    _bstr_t& operator=(_bstr_t&& other) noexcept;
    _bstr_t& operator=(const char* s);
    _bstr_t& operator=(const OLECHAR* s);
    _bstr_t& operator=(const _variant_t& var);

    _bstr_t& operator+=(const _bstr_t& s);
    friend _bstr_t operator+(const _bstr_t& a, const _bstr_t& b);

    operator const OLECHAR*() const noexcept;
    operator OLECHAR*() const noexcept;
    // In the ANSI code page; the text lives as long as this _bstr_t's string.
    operator const char*() const;
    operator char*() const;

    bool operator!() const noexcept;
    bool operator==(const _bstr_t& other) const noexcept;
    bool operator!=(const _bstr_t& other) const noexcept { return !(*this == other); }

    unsigned int length() const noexcept;
    // A new BSTR the caller frees (fCopy), or the held one (!fCopy).
    BSTR copy(bool fCopy = true) const;
    void Assign(BSTR s);
    void Attach(BSTR s);
    BSTR Detach() noexcept;
    BSTR& GetBSTR();
    // Frees the held string and gives its address for an out parameter.
    BSTR* GetAddress();

  private:
    class Data_t;
    explicit _bstr_t(Data_t* data) noexcept : m_Data(data) {}
    void _Free() noexcept;
    void _MakeOwn();

    Data_t* m_Data = nullptr;
};

class _variant_t : public ::tagVARIANT {
  public:
    _variant_t() noexcept { ::VariantInit(this); }
    _variant_t(const VARIANT& varSrc);
    _variant_t(const VARIANT* pSrc);
    _variant_t(const _variant_t& varSrc);
    _variant_t(_variant_t&& varSrc) noexcept;
    // fCopy false takes over varSrc's value and leaves it VT_EMPTY. Inline,
    // as the destructor is: every value read passes through both.
    _variant_t(VARIANT& varSrc, bool fCopy) {
        if (fCopy) {
            ::VariantInit(this);
            CopyFrom(varSrc);
        } else {
            std::memcpy(static_cast<VARIANT*>(this), &varSrc, sizeof(VARIANT));
            ::VariantInit(&varSrc);
        }
    }
    _variant_t(short sSrc, VARTYPE vtSrc = VT_I2);  // VT_I2 or VT_BOOL
    _variant_t(long lSrc, VARTYPE vtSrc = VT_I4);   // VT_I4, VT_ERROR or VT_BOOL
    _variant_t(int iSrc) noexcept;                  // VT_INT
    _variant_t(float fltSrc) noexcept;
    _variant_t(double dblSrc, VARTYPE vtSrc = VT_R8);  // VT_R8 or VT_DATE
    _variant_t(const CY& cySrc) noexcept;
    _variant_t(const _bstr_t& bstrSrc);
    _variant_t(const OLECHAR* pSrc);
    _variant_t(const char* pSrc);
    _variant_t(IDispatch* pSrc, bool fAddRef = true) noexcept;
    _variant_t(IUnknown* pSrc, bool fAddRef = true) noexcept;
    _variant_t(bool boolSrc) noexcept;
    // The types below VT_BSTR (empty, null, numbers, dates) hold nothing to release.
    ~_variant_t() {
        if (vt == VT_BSTR)
            ::SysFreeString(bstrVal);
        else if (vt > VT_BSTR)
            ::VariantClear(this);
    }

    _variant_t& operator=(const VARIANT& varSrc);
    _variant_t& operator=(const _variant_t& varSrc);
    _variant_t& operator=(_variant_t&& varSrc) noexcept;

    void Clear();
    // Converts in place, or sets this to pSrc converted.
    void ChangeType(VARTYPE vartype, const _variant_t* pSrc = nullptr);
    void Attach(VARIANT& varSrc);
    VARIANT Detach() noexcept;
    VARIANT& GetVARIANT() noexcept { return *this; }
    // Clears this and gives its address for an out parameter.
    VARIANT* GetAddress();

  private:
    void CopyFrom(const VARIANT& varSrc);
};
