// WideCharToMultiByte: UTF-16 to code page text, through iconv.
#include <algorithm>
#include <span>
#include <string_view>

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

std::size_t LengthWithTerminator(LPCWSTR text) {
    std::size_t length = 0;
    while (text[length] != 0) ++length;
    return length + 1;
}

bool IsAscii(std::span<const WCHAR> text) {
    return std::all_of(text.begin(), text.end(), [](WCHAR unit) { return unit < 0x80; });
}

// The caller's default character (its first character only), else the code page's.
std::string_view DefaultCharOf(UINT codePage, LPCSTR requested) {
    static constexpr char kCodePageDefault[] = {kDefaultChar, '\0'};
    if (requested == nullptr || requested[0] == '\0') return {kCodePageDefault, 1};
    const bool pair = IsLeadByteIn(codePage, static_cast<BYTE>(requested[0])) && requested[1] != '\0';
    return {requested, pair ? std::size_t{2} : std::size_t{1}};
}

}  // namespace

extern "C" int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR multiByte,
                                   int multiByteCount, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
    if (wide == nullptr || wideCount == 0 || wideCount < -1 || multiByteCount < 0 ||
        (multiByteCount > 0 && multiByte == nullptr)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const UINT resolved = ResolveCodePage(codePage);
    const bool utf8 = resolved == CP_UTF8;
    // UTF-8 can represent everything: it has no default character to report.
    if (utf8 && (defaultChar != nullptr || usedDefaultChar != nullptr)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const DWORD allowed = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    if ((flags & ~allowed) != 0) return Fail(ERROR_INVALID_FLAGS);
    DWORD unavailable = ERROR_SUCCESS;
    Converters* converters = ConvertersFor(resolved, unavailable);
    if (converters == nullptr) return Fail(unavailable);
    if (usedDefaultChar != nullptr) *usedDefaultChar = FALSE;

    const std::span<const WCHAR> input(
        wide, wideCount == -1 ? LengthWithTerminator(wide) : static_cast<std::size_t>(wideCount));
    BoundedOutput<char> output(multiByte, static_cast<std::size_t>(multiByteCount));

    if (converters->asciiTransparent && IsAscii(input)) {
        if (!output.Counting()) {
            if (input.size() > static_cast<std::size_t>(multiByteCount)) return Fail(ERROR_INSUFFICIENT_BUFFER);
            std::transform(input.begin(), input.end(), multiByte, [](WCHAR unit) { return static_cast<char>(unit); });
        }
        return static_cast<int>(input.size());
    }

    // Lone surrogates become U+FFFD in UTF-8; anything a code page lacks, its default character.
    const std::string_view replacement = utf8 ? std::string_view("\xEF\xBF\xBD") : DefaultCharOf(resolved, defaultChar);
    const std::span<const char> bytes(reinterpret_cast<const char*>(input.data()), input.size_bytes());
    const DWORD error =
        ConvertWhole(converters->fromWide.Get(), bytes, output, [&](std::size_t, std::size_t& skip) -> DWORD {
            if ((flags & WC_ERR_INVALID_CHARS) != 0) return ERROR_NO_UNICODE_TRANSLATION;
            if (!output.Put(std::span(replacement.data(), replacement.size()))) return ERROR_INSUFFICIENT_BUFFER;
            if (usedDefaultChar != nullptr) *usedDefaultChar = TRUE;
            // One replacement per UTF-16 unit, so both halves of an unmappable pair get one.
            skip = sizeof(WCHAR);
            return ERROR_SUCCESS;
        });
    if (error != ERROR_SUCCESS) return Fail(error);
    return static_cast<int>(output.Size());
}
