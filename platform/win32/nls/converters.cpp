#include "converters.h"

#include <bit>
#include <cerrno>
#include <memory>
#include <new>
#include <unordered_map>

#include "bounded_output.h"
#include "convert_whole.h"
#include "win32_host_text.h"
#include "winerror.h"

namespace win32::nls {
namespace {

static_assert(std::endian::native == std::endian::little, "WCHAR text is UTF-16LE here");
constexpr const char* kWide = "UTF-16LE";

bool MapsAsciiToItself(iconv_t toWide) {
    char bytes[127];
    for (int i = 0; i < 127; ++i) bytes[i] = static_cast<char>(i + 1);
    char16_t units[127] = {};
    BoundedOutput<char16_t> output(units, 127);
    const DWORD error = ConvertWhole(toWide, bytes, output,
                                     [](std::size_t, std::size_t&) -> DWORD { return ERROR_NO_UNICODE_TRANSLATION; });
    if (error != ERROR_SUCCESS || output.Size() != 127) return false;
    for (int i = 0; i < 127; ++i) {
        if (units[i] != static_cast<char16_t>(i + 1)) return false;
    }
    return true;
}

}  // namespace

Converters::Converters(const char* iconvName) : toWide(kWide, iconvName), fromWide(iconvName, kWide) {
    if (toWide.IsOpen() && fromWide.IsOpen()) asciiTransparent = MapsAsciiToItself(toWide.Get());
}

Converters* ConvertersFor(UINT codePage, DWORD& error) {
    // Per thread: an iconv descriptor carries conversion state and must not be shared.
    thread_local std::unordered_map<UINT, std::unique_ptr<Converters>> cache;
    // Conversions come in runs of one code page: skip the map for a repeat.
    thread_local UINT lastCodePage = 0;
    thread_local Converters* last = nullptr;
    if (last != nullptr && lastCodePage == codePage) return last;
    error = ERROR_INVALID_PARAMETER;
    auto found = cache.find(codePage);
    if (found == cache.end()) {
        const char* name = win32::IconvNameOf(codePage);
        if (name == nullptr) return nullptr;
        try {
            found = cache.emplace(codePage, std::make_unique<Converters>(name)).first;
        } catch (const std::bad_alloc&) {
            error = ERROR_OUTOFMEMORY;
            return nullptr;
        }
    }
    Converters* converters = found->second.get();
    if (!converters->toWide.IsOpen() || !converters->fromWide.IsOpen()) return nullptr;
    lastCodePage = codePage;
    last = converters;
    return converters;
}

IconvStep RunIconv(iconv_t descriptor, std::span<const char> input, std::span<char> output) {
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    IconvStep::Stop stop = IconvStep::Stop::Done;
    if (iconv(descriptor, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        stop = errno == E2BIG ? IconvStep::Stop::OutputFull : IconvStep::Stop::Unconvertible;
    }
    return {input.size() - inLeft, output.size() - outLeft, stop};
}

IconvStep RunIconvFlush(iconv_t descriptor, std::span<char> output) {
    char* out = output.data();
    std::size_t outLeft = output.size();
    const bool full = iconv(descriptor, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1);
    return {0, output.size() - outLeft, full ? IconvStep::Stop::OutputFull : IconvStep::Stop::Done};
}

void ResetIconv(iconv_t descriptor) {
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace win32::nls
