// MultiByteToWideChar: code page text to UTF-16, through iconv.
#include <algorithm>
#include <cstring>
#include <span>

#include "bounded_output.h"
#include "code_pages.h"
#include "convert_whole.h"
#include "converters.h"
#include "winerror.h"
#include "winnls.h"

using namespace win32::nls;

namespace {

int Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

bool IsAscii(std::span<const char> text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A bad double-byte character is replaced as one, lead and trail together.
std::size_t BadSequenceLength(UINT codePage, std::span<const char> rest) {
    const bool pair = IsLeadByteIn(codePage, static_cast<BYTE>(rest[0])) && rest.size() > 1 && rest[1] != '\0';
    return pair ? 2 : 1;
}

}  // namespace

extern "C" int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount, LPWSTR wide,
                                   int wideCount) {
    if (multiByte == nullptr || multiByteCount == 0 || multiByteCount < -1 || wideCount < 0 ||
        (wideCount > 0 && wide == nullptr)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const UINT resolved = ResolveCodePage(codePage);
    const DWORD allowed =
        resolved == CP_UTF8 || resolved == 54936 ? MB_ERR_INVALID_CHARS : MB_PRECOMPOSED | MB_ERR_INVALID_CHARS;
    if ((flags & ~allowed) != 0) return Fail(ERROR_INVALID_FLAGS);
    DWORD unavailable = ERROR_SUCCESS;
    Converters* converters = ConvertersFor(resolved, unavailable);
    if (converters == nullptr) return Fail(unavailable);

    const std::span<const char> input(
        multiByte, multiByteCount == -1 ? std::strlen(multiByte) + 1 : static_cast<std::size_t>(multiByteCount));
    BoundedOutput<WCHAR> output(wide, static_cast<std::size_t>(wideCount));

    if (converters->asciiTransparent && IsAscii(input)) {
        if (!output.Counting()) {
            if (input.size() > static_cast<std::size_t>(wideCount)) return Fail(ERROR_INSUFFICIENT_BUFFER);
            std::transform(input.begin(), input.end(), wide, [](char c) { return static_cast<WCHAR>(c); });
        }
        return static_cast<int>(input.size());
    }

    const DWORD error =
        ConvertWhole(converters->toWide.Get(), input, output, [&](std::size_t position, std::size_t& skip) -> DWORD {
            if ((flags & MB_ERR_INVALID_CHARS) != 0) return ERROR_NO_UNICODE_TRANSLATION;
            if (!output.Put(std::span(&kReplacementCharacter, 1))) return ERROR_INSUFFICIENT_BUFFER;
            skip = BadSequenceLength(resolved, input.subspan(position));
            return ERROR_SUCCESS;
        });
    if (error != ERROR_SUCCESS) return Fail(error);
    return static_cast<int>(output.Size());
}
