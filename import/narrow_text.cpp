#include "narrow_text.h"

#include <new>

#include <windows.h>

namespace {

[[noreturn]] void RaiseLastError()
{
    _com_issue_error(HRESULT_FROM_WIN32(GetLastError()));
}

unsigned LengthToFirstNul(const OLECHAR* text, unsigned length)
{
    unsigned n = 0;
    while (n < length && text[n] != 0) {
        ++n;
    }
    return n;
}

bool AllAscii(const OLECHAR* text, int length)
{
    OLECHAR seen = 0;
    for (int i = 0; i < length; ++i) {
        seen |= text[i];
    }
    return seen < 0x80;
}

}  // namespace

BSTR WideFromNarrow(const std::string& text)
{
    const int size = static_cast<int>(text.size());
    const int wideLength = size == 0 ? 0 : MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    if (size != 0 && wideLength == 0) {
        RaiseLastError();
    }
    BSTR wide = SysAllocStringLen(nullptr, static_cast<UINT>(wideLength));
    if (wide == nullptr) {
        _com_issue_error(E_OUTOFMEMORY);
    }
    if (wideLength != 0 && MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide, wideLength) == 0) {
        SysFreeString(wide);
        RaiseLastError();
    }
    return wide;
}

void NarrowFromWide(const OLECHAR* text, unsigned length, std::string& out)
{
    try {
        out.resize(length);
    } catch (const std::bad_alloc&) {
        _com_issue_error(E_OUTOFMEMORY);
    }
    // Every ANSI code page keeps ASCII as it is, and most values are ASCII
    // without a NUL: one pass copies them and finds out whether they are.
    char* narrow = out.data();
    OLECHAR seen = 0;
    bool nul = false;
    for (unsigned i = 0; i < length; ++i) {
        seen |= text[i];
        nul |= text[i] == 0;
        narrow[i] = static_cast<char>(text[i]);
    }
    if (!nul && seen < 0x80) {
        return;
    }
    const int wideLength = static_cast<int>(LengthToFirstNul(text, length));
    if (AllAscii(text, wideLength)) {
        out.resize(static_cast<std::size_t>(wideLength));
        return;
    }
    // No code page takes more than 4 bytes for one UTF-16 unit: size once,
    // convert once.
    try {
        out.resize(static_cast<std::size_t>(wideLength) * 4);
    } catch (const std::bad_alloc&) {
        _com_issue_error(E_OUTOFMEMORY);
    }
    const int narrowLength = WideCharToMultiByte(CP_ACP, 0, text, wideLength, out.data(),
                                                 static_cast<int>(out.size()), nullptr, nullptr);
    if (narrowLength == 0) {
        RaiseLastError();
    }
    out.resize(static_cast<std::size_t>(narrowLength));
}
