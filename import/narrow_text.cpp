#include "narrow_text.h"

#include <algorithm>
#include <new>

#include <windows.h>

namespace {

[[noreturn]] void RaiseLastError() {
    _com_issue_error(HRESULT_FROM_WIN32(GetLastError()));
}

unsigned LengthToFirstNul(const OLECHAR* text, unsigned length) {
    unsigned n = 0;
    while (n < length && text[n] != 0) {
        ++n;
    }
    return n;
}

bool AllAscii(const OLECHAR* text, int length) {
    OLECHAR seen = 0;
    for (int i = 0; i < length; ++i) {
        seen |= text[i];
    }
    return seen < 0x80;
}

}  // namespace

void NarrowFromWide(const OLECHAR* text, unsigned length, std::string& out) {
    try {
        out.resize(length);
    } catch (const std::bad_alloc&) {
        _com_issue_error(E_OUTOFMEMORY);
    }
    // Every ANSI code page keeps ASCII as it is, and most values are ASCII
    // without a NUL: one pass copies them and finds out whether they are.
    if (CopiedAsAscii(text, length, out.data())) {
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
    const int narrowLength =
        WideCharToMultiByte(CP_ACP, 0, text, wideLength, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    if (narrowLength == 0) {
        RaiseLastError();
    }
    out.resize(static_cast<std::size_t>(narrowLength));
}

void NarrowText::AssignSlowly(const OLECHAR* text, unsigned length) {
    NarrowFromWide(text, length, buffer_);
    size_ = buffer_.size();
    // Room kept for the terminator and for the texts to come: the next one as
    // long as this one takes the inline road, which stores whole blocks.
#if defined(__SSE2__)
    constexpr std::size_t room = narrowBlock;
#else
    constexpr std::size_t room = 1;
#endif
    try {
        buffer_.resize(std::max<std::size_t>(buffer_.size(), length) + room);
    } catch (const std::bad_alloc&) {
        _com_issue_error(E_OUTOFMEMORY);
    }
    buffer_[size_] = '\0';
}
