// The compiler's COM support: _com_error, _com_issue_errorex, smart pointers.
#pragma once

#include "comip.h"
#include "comutil.h"

// A failed COM call: its HRESULT and, when the object left one, its error
// information.
class _com_error {
  public:
    // Takes over perrinfo's reference unless fAddRef.
    _com_error(HRESULT hr, IErrorInfo* perrinfo = nullptr, bool fAddRef = false) noexcept;
    _com_error(const _com_error& that) noexcept;
    _com_error& operator=(const _com_error& that) noexcept;
    virtual ~_com_error();

    HRESULT Error() const noexcept { return m_hresult; }
    WORD WCode() const noexcept { return HRESULTToWCode(m_hresult); }
    // With a reference added for the caller; null when there is none.
    IErrorInfo* ErrorInfo() const noexcept;
    // Empty when there is no error information.
    _bstr_t Description() const;
    _bstr_t Source() const;
    // A short text naming the HRESULT.
    const char* ErrorMessage() const noexcept;

    static HRESULT WCodeToHRESULT(WORD wCode) noexcept {
        return wCode >= 0xFE00 ? static_cast<HRESULT>(0x80040200L) : static_cast<HRESULT>(0x80040200L + wCode);
    }
    static WORD HRESULTToWCode(HRESULT hr) noexcept {
        const unsigned long value = static_cast<unsigned long>(hr);
        return (value >= 0x80040200UL && value <= 0x8004FFFFUL) ? static_cast<WORD>(value - 0x80040200UL) : 0;
    }

  private:
    HRESULT m_hresult;
    IErrorInfo* m_perrinfo;
    mutable char m_szMsg[48] = {};
};

// Raises _com_error(hr) with the thread's error information when punk says,
// through ISupportErrorInfo, that it leaves some for the interface riid.
[[noreturn]] void _com_issue_errorex(HRESULT hr, IUnknown* punk, REFIID riid);

_COM_SMARTPTR_TYPEDEF(IUnknown, __uuidof(IUnknown));
_COM_SMARTPTR_TYPEDEF(IDispatch, __uuidof(IDispatch));
_COM_SMARTPTR_TYPEDEF(IErrorInfo, __uuidof(IErrorInfo));
_COM_SMARTPTR_TYPEDEF(ICreateErrorInfo, __uuidof(ICreateErrorInfo));
_COM_SMARTPTR_TYPEDEF(ISupportErrorInfo, __uuidof(ISupportErrorInfo));
