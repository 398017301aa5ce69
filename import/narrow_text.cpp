#include "narrow_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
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

// Four units at a time while they are ASCII and not NUL, then one at a time;
// false at the first unit that is neither.
bool CopiedAsAscii(const OLECHAR* text, unsigned length, char* narrow) {
    unsigned i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t highBits = 0xFF80FF80FF80FF80;
        constexpr std::uint64_t lowBit7 = 0x0080008000800080;
        for (; i + 4 <= length; i += 4) {
            std::uint64_t units;
            std::memcpy(&units, text + i, sizeof units);
            // An ASCII unit plus 0x7F sets bit 7 exactly when it is not NUL.
            if ((units & highBits) != 0 || ((units + 0x007F007F007F007F) & lowBit7) != lowBit7) {
                break;
            }
            units = (units | units >> 8) & 0x0000FFFF0000FFFF;
            const auto bytes = static_cast<std::uint32_t>(units | units >> 16);
            std::memcpy(narrow + i, &bytes, sizeof bytes);
        }
    }
    for (; i < length; ++i) {
        if (text[i] == 0 || text[i] >= 0x80) {
            return false;
        }
        narrow[i] = static_cast<char>(text[i]);
    }
    return true;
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
    // long as this one takes the inline road.
    try {
        buffer_.resize(std::max<std::size_t>(buffer_.size(), length) + 1);
    } catch (const std::bad_alloc&) {
        _com_issue_error(E_OUTOFMEMORY);
    }
    buffer_[size_] = '\0';
}
