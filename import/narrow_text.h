// The UTF-16 strings that ADO gives, as the program's narrow texts (ANSI code
// page); the other way, _bstr_t converts. Failures raise _com_error.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <comdef.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The UTF-16 text up to its first NUL, as narrow text in `out` (reused, so a
// call costs no allocation once `out` has grown). Not _bstr_t's narrow form: that
// allocates a copy for each value, and this runs once per text value read.
void NarrowFromWide(const OLECHAR* text, unsigned length, std::string& out);

#if defined(__SSE2__)
// Two bits set for each of the eight units that is ASCII and not NUL.
inline int AsciiUnitsMask(__m128i units) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80))), zero);
    return _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi16(units, zero), ascii));
}
#endif

// Copies the text's units to narrow as bytes while they are ASCII and not NUL
// (every ANSI code page keeps ASCII as it is); false at the first unit that is
// neither, with narrow holding a part of the text. Eight or four units at a time
// where SSE2 is there, the last piece read overlapping the one before; four at a
// time in a 64-bit word elsewhere.
inline bool CopiedAsAscii(const OLECHAR* text, unsigned length, char* narrow) {
    unsigned i = 0;
#if defined(__SSE2__)
    const auto narrow8 = [&](unsigned at) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(narrow + at), _mm_packus_epi16(units, units));
        return AsciiUnitsMask(units) == 0xFFFF;
    };
    const auto narrow4 = [&](unsigned at) {
        const __m128i units = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + at));
        const int four = _mm_cvtsi128_si32(_mm_packus_epi16(units, units));
        std::memcpy(narrow + at, &four, sizeof four);
        return (AsciiUnitsMask(units) & 0xFF) == 0xFF;
    };
    if (length >= 8) {
        for (; i + 8 <= length; i += 8)
            if (!narrow8(i)) return false;
        return i == length || narrow8(length - 8);
    }
    if (length >= 4) {
        return narrow4(0) && narrow4(length - 4);
    }
#else
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t highBits = 0xFF80FF80FF80FF80;
        constexpr std::uint64_t lowBit7 = 0x0080008000800080;
        for (; i + 4 <= length; i += 4) {
            std::uint64_t units;
            std::memcpy(&units, text + i, sizeof units);
            // An ASCII unit plus 0x7F sets bit 7 exactly when it is not NUL.
            if ((units & highBits) != 0 || ((units + 0x007F007F007F007F) & lowBit7) != lowBit7) {
                return false;
            }
            units = (units | units >> 8) & 0x0000FFFF0000FFFF;
            const auto bytes = static_cast<std::uint32_t>(units | units >> 16);
            std::memcpy(narrow + i, &bytes, sizeof bytes);
        }
    }
#endif
    for (; i < length; ++i) {
        if (text[i] == 0 || text[i] >= 0x80) return false;
        narrow[i] = static_cast<char>(text[i]);
    }
    return true;
}

#if defined(__SSE2__)
// Bytes of the blocks that StoredInAsciiBlocks writes.
inline constexpr unsigned narrowBlock = 16;

// The text narrowed as CopiedAsAscii does, with its NUL, but in whole 16-byte
// stores only, the last holding the text's end, the NUL and zeros after it; the
// narrow buffer needs length + narrowBlock bytes. What it buys: the reader of the
// text (MLPutString measures it 16 bytes at a time, at once) takes each load from
// one store. A load that spans several recent stores (CopiedAsAscii's 8-byte
// pieces and the NUL's byte) cannot be forwarded from them and waits until they
// reach the cache: 57% of MLPutString's samples on the wide benchmark. Every
// load stays within the text. Inlined always, as is NarrowText's road to it:
// ReadTable, which runs it for every text value, is too long for the compiler
// to take it in by itself (the call cost the wide benchmark's program 2-4% of
// its time).
[[gnu::always_inline]] inline bool StoredInAsciiBlocks(const OLECHAR* text, unsigned length, char* narrow) {
    const __m128i zero = _mm_setzero_si128();
    bool ascii = true;
    // The eight units at `at`, as bytes in the low half.
    const auto narrow8 = [&](unsigned at) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        ascii &= AsciiUnitsMask(units) == 0xFFFF;
        return _mm_packus_epi16(units, zero);
    };
    // Each 64-bit half moved down by `bytes` bytes (8 or more empties it).
    const auto halvesDown = [](__m128i halves, unsigned bytes) {
        return _mm_srl_epi64(halves, _mm_cvtsi32_si128(static_cast<int>(8 * bytes)));
    };
    unsigned at = 0;
    for (; at + narrowBlock <= length; at += narrowBlock) {
        const __m128i block = _mm_unpacklo_epi64(narrow8(at), narrow8(at + 8));
        if (!ascii) return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(narrow + at), block);
    }
    // The last `rest` units, then zeros.
    const unsigned rest = length - at;
    __m128i tail;
    if (rest >= 8) {
        // The rest's first eight, and its last eight moved down onto the end of them.
        tail = _mm_unpacklo_epi64(narrow8(at), halvesDown(narrow8(length - 8), 16 - rest));
    } else if (length >= 8) {
        tail = halvesDown(narrow8(length - 8), 8 - rest);
    } else if (length >= 4) {
        // The first four and the last four, these moved down onto the end of those.
        const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text));
        const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + length - 4));
        ascii = (AsciiUnitsMask(first) & AsciiUnitsMask(last) & 0xFF) == 0xFF;
        const __m128i both = _mm_packus_epi16(_mm_unpacklo_epi64(first, last), zero);
        const __m128i lowFour = _mm_cvtsi32_si128(-1);
        tail = _mm_or_si128(_mm_and_si128(both, lowFour), halvesDown(_mm_andnot_si128(lowFour, both), 8 - length));
    } else {
        int bytes = 0;
        for (unsigned i = 0; i < length; ++i) {
            ascii &= text[i] != 0 && text[i] < 0x80;
            bytes |= static_cast<int>(text[i] & 0x7F) << (8 * i);
        }
        tail = _mm_cvtsi32_si128(bytes);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(narrow + at), tail);
    return ascii;
}
#endif

// One narrow text at a time, NUL-terminated, in a buffer that only grows: the
// text of every value read passes through it. An ASCII text without a NUL is
// narrowed inline (a text of the wide benchmark, 4 to 8 characters, took 51
// instructions so, against 79 through NarrowFromWide and std::string's
// resizing), in whole blocks where SSE2 is there; any other goes through
// NarrowFromWide.
class NarrowText {
  public:
    [[gnu::always_inline]] void Assign(const OLECHAR* text, unsigned length) {
        if (NarrowedInline(text, length)) [[likely]] {
            size_ = length;
            return;
        }
        AssignSlowly(text, length);
    }
    const char* c_str() const { return buffer_.data(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

  private:
    [[gnu::always_inline]] bool NarrowedInline(const OLECHAR* text, unsigned length) {
#if defined(__SSE2__)
        return std::size_t{length} + narrowBlock <= buffer_.size() && StoredInAsciiBlocks(text, length, buffer_.data());
#else
        if (length >= buffer_.size() || !CopiedAsAscii(text, length, buffer_.data())) return false;
        buffer_[length] = '\0';
        return true;
#endif
    }
    void AssignSlowly(const OLECHAR* text, unsigned length);

    std::string buffer_;
    std::size_t size_ = 0;
};
