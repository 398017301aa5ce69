// _variant_t: a VARIANT that clears itself.
#include <climits>
#include <cstring>

#include "comutil.h"

namespace {

void Check(HRESULT hr) {
    if (FAILED(hr)) _com_issue_error(hr);
}

}  // namespace

_variant_t::_variant_t(const VARIANT& varSrc) {
    ::VariantInit(this);
    Check(::VariantCopy(this, &varSrc));
}

_variant_t::_variant_t(const VARIANT* pSrc) {
    if (pSrc == nullptr) _com_issue_error(E_POINTER);
    ::VariantInit(this);
    Check(::VariantCopy(this, pSrc));
}

_variant_t::_variant_t(const _variant_t& varSrc) : _variant_t(static_cast<const VARIANT&>(varSrc)) {}

_variant_t::_variant_t(_variant_t&& varSrc) noexcept {
    std::memcpy(static_cast<VARIANT*>(this), static_cast<VARIANT*>(&varSrc), sizeof(VARIANT));
    ::VariantInit(&varSrc);
}

void _variant_t::CopyFrom(const VARIANT& varSrc) {
    Check(::VariantCopy(this, &varSrc));
}

_variant_t::_variant_t(short sSrc, VARTYPE vtSrc) {
    ::VariantInit(this);
    if (vtSrc == VT_BOOL) {
        vt = VT_BOOL;
        boolVal = sSrc ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (vtSrc == VT_I2) {
        vt = VT_I2;
        iVal = sSrc;
    } else {
        _com_issue_error(E_INVALIDARG);
    }
}

_variant_t::_variant_t(long lSrc, VARTYPE vtSrc) {
    ::VariantInit(this);
    // long is wider here than on Windows; a value a LONG cannot hold is not silently cut.
    if (lSrc < INT32_MIN || lSrc > INT32_MAX) _com_issue_error(DISP_E_OVERFLOW);
    if (vtSrc == VT_BOOL) {
        vt = VT_BOOL;
        boolVal = lSrc ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (vtSrc == VT_I4) {
        vt = VT_I4;
        lVal = static_cast<LONG>(lSrc);
    } else if (vtSrc == VT_ERROR) {
        vt = VT_ERROR;
        scode = static_cast<SCODE>(lSrc);
    } else {
        _com_issue_error(E_INVALIDARG);
    }
}

_variant_t::_variant_t(int iSrc) noexcept {
    ::VariantInit(this);
    vt = VT_INT;
    intVal = iSrc;
}

_variant_t::_variant_t(float fltSrc) noexcept {
    ::VariantInit(this);
    vt = VT_R4;
    fltVal = fltSrc;
}

_variant_t::_variant_t(double dblSrc, VARTYPE vtSrc) {
    ::VariantInit(this);
    if (vtSrc != VT_R8 && vtSrc != VT_DATE) _com_issue_error(E_INVALIDARG);
    vt = vtSrc;
    dblVal = dblSrc;
}

_variant_t::_variant_t(const CY& cySrc) noexcept {
    ::VariantInit(this);
    vt = VT_CY;
    cyVal = cySrc;
}

_variant_t::_variant_t(const _bstr_t& bstrSrc) {
    ::VariantInit(this);
    bstrVal = bstrSrc.copy();
    vt = VT_BSTR;
}

_variant_t::_variant_t(const OLECHAR* pSrc) : _variant_t(_bstr_t(pSrc)) {}
_variant_t::_variant_t(const char* pSrc) : _variant_t(_bstr_t(pSrc)) {}

_variant_t::_variant_t(IDispatch* pSrc, bool fAddRef) noexcept {
    ::VariantInit(this);
    vt = VT_DISPATCH;
    pdispVal = pSrc;
    if (fAddRef && pSrc != nullptr) pSrc->AddRef();
}

_variant_t::_variant_t(IUnknown* pSrc, bool fAddRef) noexcept {
    ::VariantInit(this);
    vt = VT_UNKNOWN;
    punkVal = pSrc;
    if (fAddRef && pSrc != nullptr) pSrc->AddRef();
}

_variant_t::_variant_t(bool boolSrc) noexcept {
    ::VariantInit(this);
    vt = VT_BOOL;
    boolVal = boolSrc ? VARIANT_TRUE : VARIANT_FALSE;
}

_variant_t& _variant_t::operator=(const VARIANT& varSrc) {
    Check(::VariantCopy(this, &varSrc));
    return *this;
}

_variant_t& _variant_t::operator=(const _variant_t& varSrc) {
    return *this = static_cast<const VARIANT&>(varSrc);
}

_variant_t& _variant_t::operator=(_variant_t&& varSrc) noexcept {
    if (this != &varSrc) {
        ::VariantClear(this);
        std::memcpy(static_cast<VARIANT*>(this), static_cast<VARIANT*>(&varSrc), sizeof(VARIANT));
        ::VariantInit(&varSrc);
    }
    return *this;
}

void _variant_t::Clear() {
    Check(::VariantClear(this));
}

void _variant_t::ChangeType(VARTYPE vartype, const _variant_t* pSrc) {
    if (pSrc == nullptr) pSrc = this;
    if (pSrc != this || vartype != vt) Check(::VariantChangeType(this, pSrc, 0, vartype));
}

void _variant_t::Attach(VARIANT& varSrc) {
    Clear();
    std::memcpy(static_cast<VARIANT*>(this), &varSrc, sizeof(VARIANT));
    ::VariantInit(&varSrc);
}

VARIANT _variant_t::Detach() noexcept {
    VARIANT taken;
    std::memcpy(&taken, static_cast<VARIANT*>(this), sizeof(VARIANT));
    ::VariantInit(this);
    return taken;
}

VARIANT* _variant_t::GetAddress() {
    Clear();
    return this;
}
