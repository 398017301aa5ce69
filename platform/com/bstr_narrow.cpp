// Between BSTRs and narrow text in the ANSI code page. Kept apart so that
// only users of narrow text need the code pages.
#include <limits>
#include <new>

#include "comutil.h"
#include "winerror.h"
#include "winnls.h"

namespace {

// As the program's own conversions raise it: memory exhaustion comes as
// ERROR_OUTOFMEMORY, which is E_OUTOFMEMORY.
[[noreturn]] void RaiseLastError() {
    _com_issue_error(HRESULT_FROM_WIN32(GetLastError()));
}

}  // namespace

BSTR _com_util::ConvertStringToBSTR(const char* pSrc) {
    if (pSrc == nullptr) return nullptr;
    std::size_t length = 0;
    while (pSrc[length] != 0) ++length;
    if (length > static_cast<std::size_t>(std::numeric_limits<int>::max())) _com_issue_error(E_OUTOFMEMORY);
    const int bytes = static_cast<int>(length);
    int wide = 0;
    if (bytes > 0 && (wide = MultiByteToWideChar(CP_ACP, 0, pSrc, bytes, nullptr, 0)) == 0) RaiseLastError();
    BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(wide));
    if (result == nullptr) _com_issue_error(E_OUTOFMEMORY);
    if (wide > 0 && MultiByteToWideChar(CP_ACP, 0, pSrc, bytes, result, wide) != wide) {
        SysFreeString(result);
        RaiseLastError();
    }
    return result;
}

char* _com_util::ConvertBSTRToString(BSTR pSrc) {
    if (pSrc == nullptr) return nullptr;
    const UINT length = SysStringLen(pSrc);
    if (length > static_cast<UINT>(std::numeric_limits<int>::max())) _com_issue_error(E_OUTOFMEMORY);
    const int wide = static_cast<int>(length);
    int bytes = 0;
    if (wide > 0 && (bytes = WideCharToMultiByte(CP_ACP, 0, pSrc, wide, nullptr, 0, nullptr, nullptr)) == 0)
        RaiseLastError();
    char* result = new (std::nothrow) char[static_cast<std::size_t>(bytes) + 1];
    if (result == nullptr) _com_issue_error(E_OUTOFMEMORY);
    if (wide > 0 && WideCharToMultiByte(CP_ACP, 0, pSrc, wide, result, bytes, nullptr, nullptr) != bytes) {
        delete[] result;
        RaiseLastError();
    }
    result[bytes] = 0;
    return result;
}
