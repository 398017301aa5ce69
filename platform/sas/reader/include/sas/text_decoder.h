// Converts texts from a data set's encoding to UTF-16 or UTF-8.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sas/encoding.h"

namespace sas {

namespace detail {
class TextConverter;

// Each byte below 0x80 into one UTF-16 unit; false at the first byte that is not.
// Where SSE2 is there, sixteen, eight or four bytes at a time, the last piece
// read overlapping the one before rather than byte by byte: a text of the wide
// benchmark (4 to 8 bytes) costs 31 instructions, where four bytes at a time took 42.
// Inlined into its callers, as the provider's text read (a call cost 8
// instructions a text: 480.2 M against 471.8 M for bench/sas's
// sas_provider_read on 200,000 rows of sasgen --bench).
[[gnu::always_inline]] inline bool WidenAsciiBytes(const char* bytes, std::size_t n, char16_t* out) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const auto widen16 = [&](std::size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 8), _mm_unpackhi_epi8(v, zero));
        return _mm_movemask_epi8(v) == 0;
    };
    const auto widen8 = [&](std::size_t at) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(v, zero));
        return _mm_movemask_epi8(v) == 0;
    };
    if (n >= 16) {
        for (; i + 16 <= n; i += 16)
            if (!widen16(i)) return false;
        return i == n || widen16(n - 16);
    }
    if (n >= 8) return widen8(0) && widen8(n - 8);
    if (n >= 4) {
        const auto widen4 = [&](std::size_t at) {
            std::int32_t four;
            std::memcpy(&four, bytes + at, sizeof four);
            const __m128i v = _mm_cvtsi32_si128(four);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(v, zero));
            return _mm_movemask_epi8(v) == 0;
        };
        return widen4(0) && widen4(n - 4);
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        // Four bytes at a time, each spread into the low half of a unit; from 4 to
        // 7 bytes, the last four overlapping the first.
        const auto widen4 = [&](std::size_t at) {
            std::uint32_t four;
            std::memcpy(&four, bytes + at, sizeof four);
            std::uint64_t units = four;
            units = (units | units << 16) & 0x0000FFFF0000FFFF;
            units = (units | units << 8) & 0x00FF00FF00FF00FF;
            std::memcpy(out + at, &units, sizeof units);
            return (four & 0x80808080u) == 0;
        };
        if (n >= 4 && n < 8) return widen4(0) && widen4(n - 4);
    }
    if constexpr (std::endian::native == std::endian::little) {
        // Four bytes at a time, each spread into the low half of a unit.
        for (; i + 4 <= n; i += 4) {
            std::uint32_t four;
            std::memcpy(&four, bytes + i, sizeof four);
            if ((four & 0x80808080u) != 0) return false;
            std::uint64_t units = four;
            units = (units | units << 16) & 0x0000FFFF0000FFFF;
            units = (units | units << 8) & 0x00FF00FF00FF00FF;
            std::memcpy(out + i, &units, sizeof units);
        }
    }
    for (; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80) return false;
        out[i] = byte;
    }
    return true;
}
}  // namespace detail

// Keeps its converters open between calls; ASCII texts skip them. A byte
// sequence that is not valid in the encoding becomes U+FFFD. Not thread-safe.
class TextDecoder {
  public:
    explicit TextDecoder(Encoding encoding);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    // Throws FormatError for a non-ASCII text in an encoding the system cannot convert.
    void ToUtf16(std::string_view bytes, std::u16string& out);
    // Widens an ASCII text into out (room for bytes.size() units) in one pass;
    // false when the text needs the full conversion (out then holds garbage).
    // Inline: it runs once per text value read.
    bool WidenAscii(std::string_view bytes, char16_t* out) const {
        return asciiCompatible_ && detail::WidenAsciiBytes(bytes.data(), bytes.size(), out);
    }
    // Whether ASCII bytes stand for themselves in the encoding (all but the
    // ISO-2022 ones), so that WidenAsciiBytes may take an ASCII text.
    bool AsciiCompatible() const { return asciiCompatible_; }
    void ToUtf8(std::string_view bytes, std::string& out);
    std::u16string ToUtf16(std::string_view bytes);
    std::string ToUtf8(std::string_view bytes);

  private:
    detail::TextConverter& Open(std::unique_ptr<detail::TextConverter>& slot, bool toUtf16);

    Encoding encoding_;
    bool asciiCompatible_;
    std::unique_ptr<detail::TextConverter> toUtf16_;
    std::unique_ptr<detail::TextConverter> toUtf8_;
    std::string scratch_;
};

}  // namespace sas
