// iconv descriptors for one code page, opened once per thread and kept.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <span>

#include "win32_host_iconv.h"
#include "windef.h"

namespace win32::nls {

using win32::IconvDescriptor;

struct Converters {
    explicit Converters(const char* iconvName);

    IconvDescriptor toWide;
    IconvDescriptor fromWide;
    // Bytes below 0x80 are the same characters in UTF-16: such texts need no iconv.
    bool asciiTransparent = false;
};

// The converters of a resolved code page, or nullptr with the error to report:
// ERROR_INVALID_PARAMETER when iconv does not know it, ERROR_OUTOFMEMORY when
// memory ran out, as Windows reports that.
Converters* ConvertersFor(UINT codePage, DWORD& error);

// One stretch of iconv work: how far it got and why it stopped.
struct IconvStep {
    enum class Stop { Done, OutputFull, Unconvertible };
    std::size_t consumed;
    std::size_t produced;
    Stop stop;
};

// Converts until the input ends or iconv stops; what it holds back stays held.
IconvStep RunIconv(iconv_t descriptor, std::span<const char> input, std::span<char> output);
// Writes what iconv holds back and returns to the initial state; stops OutputFull without room.
IconvStep RunIconvFlush(iconv_t descriptor, std::span<char> output);

// Forgets any held or half-read sequence.
void ResetIconv(iconv_t descriptor);

}  // namespace win32::nls
