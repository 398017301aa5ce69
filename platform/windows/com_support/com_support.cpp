// What the compiler's COM support library gives programs that use comdef.h and
// comutil.h, and mingw lacks: raising a failed call's error with the error
// information its object left, the conversions of _bstr_t, and vtMissing.
#include <comdef.h>

#include <new>

void WINAPI _com_issue_errorex(HRESULT hr, IUnknown* object, REFIID iid) {
    IErrorInfo* info = nullptr;
    ISupportErrorInfo* support = nullptr;
    // The thread's error information belongs to this failure only when the
    // object says it leaves some for the interface called.
    if (object != nullptr &&
        SUCCEEDED(object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)))) {
        if (support->InterfaceSupportsErrorInfo(iid) == S_OK && GetErrorInfo(0, &info) != S_OK) info = nullptr;
        support->Release();
    }
    // The error takes over the reference to info.
    __mingw_com_error_handler(hr, info);
}

namespace _com_util {

BSTR WINAPI ConvertStringToBSTR(const char* text) {
    if (text == nullptr) return nullptr;
    const int wide = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (wide <= 0) _com_issue_error(HRESULT_FROM_WIN32(GetLastError()));
    BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(wide - 1));
    if (result == nullptr) _com_issue_error(E_OUTOFMEMORY);
    MultiByteToWideChar(CP_ACP, 0, text, -1, result, wide);
    return result;
}

char* WINAPI ConvertBSTRToString(BSTR text) {
    if (text == nullptr) return nullptr;
    const int length = static_cast<int>(SysStringLen(text)) + 1;
    const int size = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) _com_issue_error(HRESULT_FROM_WIN32(GetLastError()));
    char* result = new (std::nothrow) char[static_cast<std::size_t>(size)];
    if (result == nullptr) _com_issue_error(E_OUTOFMEMORY);
    WideCharToMultiByte(CP_ACP, 0, text, length, result, size, nullptr, nullptr);
    return result;
}

}  // namespace _com_util

_variant_t vtMissing(DISP_E_PARAMNOTFOUND, VT_ERROR);
