// Error information left by ADO objects.
#include "errors.h"

namespace ado::detail {

void FailNoPlaceForResult(const char16_t* member) {
    throw AdoError{E_POINTER, std::u16string(member) + u": no place for the result (null pointer)."};
}

void FailClosed(const char16_t* member) {
    Fail(ADODB::adErrObjectClosed, std::u16string(member) + u": Operation is not allowed when the object is closed.");
}

HRESULT LeaveError(HRESULT hr, std::u16string_view description, REFIID iid, const char16_t* source) noexcept {
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create))) return hr;
    BSTR text = SysAllocStringLen(AsOleText(description.data()), static_cast<UINT>(description.size()));
    create->SetGUID(iid);
    create->SetSource(const_cast<LPOLESTR>(AsOleText(source)));
    create->SetDescription(text != nullptr ? text : const_cast<LPOLESTR>(AsOleText(u"out of memory")));
    SysFreeString(text);
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
    return hr;
}

HRESULT LeaveUtf8Error(HRESULT hr, std::string_view description, REFIID iid, const char16_t* source) noexcept {
    try {
        return LeaveError(hr, Utf8ToUtf16(description), iid, source);
    } catch (...) {
        return LeaveError(hr, u"", iid, source);
    }
}

HRESULT LeaveComError(const _com_error& error, REFIID iid, const char16_t* source) noexcept {
    try {
        const _bstr_t description = error.Description();
        return LeaveError(error.Error(), {AsUtf16(description), description.length()}, iid, source);
    } catch (...) {
        return LeaveError(error.Error(), u"", iid, source);
    }
}

}  // namespace ado::detail
