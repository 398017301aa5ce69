// _com_error and the functions that raise it.
#include <cstdio>

#include "comdef.h"

_com_error::_com_error(HRESULT hr, IErrorInfo* perrinfo, bool fAddRef) noexcept : m_hresult(hr), m_perrinfo(perrinfo) {
    if (fAddRef && m_perrinfo != nullptr) m_perrinfo->AddRef();
}

_com_error::_com_error(const _com_error& that) noexcept : m_hresult(that.m_hresult), m_perrinfo(that.m_perrinfo) {
    if (m_perrinfo != nullptr) m_perrinfo->AddRef();
}

_com_error& _com_error::operator=(const _com_error& that) noexcept {
    if (this != &that) {
        if (that.m_perrinfo != nullptr) that.m_perrinfo->AddRef();
        if (m_perrinfo != nullptr) m_perrinfo->Release();
        m_hresult = that.m_hresult;
        m_perrinfo = that.m_perrinfo;
        m_szMsg[0] = 0;
    }
    return *this;
}

_com_error::~_com_error() {
    if (m_perrinfo != nullptr) m_perrinfo->Release();
}

IErrorInfo* _com_error::ErrorInfo() const noexcept {
    if (m_perrinfo != nullptr) m_perrinfo->AddRef();
    return m_perrinfo;
}

_bstr_t _com_error::Description() const {
    BSTR text = nullptr;
    if (m_perrinfo == nullptr || FAILED(m_perrinfo->GetDescription(&text))) return _bstr_t();
    return _bstr_t(text, false);
}

_bstr_t _com_error::Source() const {
    BSTR text = nullptr;
    if (m_perrinfo == nullptr || FAILED(m_perrinfo->GetSource(&text))) return _bstr_t();
    return _bstr_t(text, false);
}

const char* _com_error::ErrorMessage() const noexcept {
    if (m_szMsg[0] == 0) {
        if (WORD code = WCode(); code != 0)
            std::snprintf(m_szMsg, sizeof m_szMsg, "IDispatch error #%u", static_cast<unsigned>(code));
        else
            std::snprintf(m_szMsg, sizeof m_szMsg, "Unknown error 0x%08lX",
                          static_cast<unsigned long>(static_cast<ULONG>(m_hresult)));
    }
    return m_szMsg;
}

void _com_issue_error(HRESULT hr) {
    throw _com_error(hr);
}

void _com_issue_errorex(HRESULT hr, IUnknown* punk, REFIID riid) {
    IErrorInfo* info = nullptr;
    ISupportErrorInfo* support = nullptr;
    if (punk != nullptr && SUCCEEDED(punk->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)))) {
        if (support->InterfaceSupportsErrorInfo(riid) == S_OK && GetErrorInfo(0, &info) != S_OK) info = nullptr;
        support->Release();
    }
    throw _com_error(hr, info);
}
