// Copying the texts of tokens into the outgoing buffer: most are short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ml {

template <std::size_t Size>
void copy_piece(std::uint8_t* to, const char* from, std::size_t at) {
    std::uint8_t piece[Size];
    std::memcpy(piece, from + at, Size);
    std::memcpy(to + at, piece, Size);
}

// Up to 16 bytes go in two pieces that may overlap, not through a call of memcpy
// (a text of 4 to 8 bytes: 8 instructions, where the call took 14).
inline void copy_short_text(std::uint8_t* to, const char* from, std::size_t n) {
    if (n >= 8 && n <= 16) {
        copy_piece<8>(to, from, 0);
        copy_piece<8>(to, from, n - 8);
    } else if (n >= 4 && n < 8) {
        copy_piece<4>(to, from, 0);
        copy_piece<4>(to, from, n - 4);
    } else {
        std::memcpy(to, from, n);
    }
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ML_CHECKED_READS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ML_CHECKED_READS 1
#endif

#if defined(__SSE2__) && !defined(ML_CHECKED_READS)
// The text is measured as it is copied: 16 bytes at a time are loaded, stored whole and
// searched for the NUL in one go, where strlen's call and then a copy cost twice that.
// With the one-compare room test (MLink::put_limit), MLPutString takes 37 instructions a
// text where it took 70, and MLPutFunction 39 where it took 75 (callgrind, the program
// sending sasgen --bench 200000). Texts of up to 31 bytes are settled here, in one block
// or two; a block may run past the NUL, but never into the next page, which might not be
// mapped: a text that starts too near a page's end goes to the slow path, as does a
// longer one. Not under AddressSanitizer, which is to see every read of the text and no
// byte past it.
inline constexpr std::size_t kTextBlock = 16;
// The least room copy_until_nul is to be given.
inline constexpr std::size_t kLeastTextRoom = kTextBlock;

// Copies the NUL-terminated text at `from` (without its NUL) to `to`, where `room` bytes,
// at least kLeastTextRoom, may be written, all of them; gives its length, or npos when it
// is not settled here: the caller's slow path measures it.
inline std::size_t copy_until_nul(std::uint8_t* to, const char* from, std::size_t room) {
    constexpr std::uintptr_t kPage = 4096;
    const std::uintptr_t in_page = reinterpret_cast<std::uintptr_t>(from) & (kPage - 1);
    if (in_page > kPage - kTextBlock) return std::string_view::npos;
    const __m128i zeros = _mm_setzero_si128();
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), first);
    auto nuls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(first, zeros)));
    if (nuls) [[likely]]
        return static_cast<std::size_t>(__builtin_ctz(nuls));
    if (room < 2 * kTextBlock || in_page > kPage - 2 * kTextBlock) return std::string_view::npos;
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + kTextBlock));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + kTextBlock), second);
    nuls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(second, zeros)));
    if (!nuls) return std::string_view::npos;
    return kTextBlock + static_cast<std::size_t>(__builtin_ctz(nuls));
}
#else
inline constexpr std::size_t kLeastTextRoom = 0;

inline std::size_t copy_until_nul(std::uint8_t* to, const char* from, std::size_t room) {
    const std::size_t length = std::strlen(from);
    if (length > room) return std::string_view::npos;
    copy_short_text(to, from, length);
    return length;
}
#endif

}  // namespace ml
