/*
 * Converts between UTF-16 and UTF-8 by way of single code points, appending to what the output
 * already holds. Towards UTF-8, surrogate pairs are joined first and the code point is then
 * written in one to four bytes. Towards UTF-16, the lead byte sets the length of the sequence and
 * the range of its second byte, and the loop collects the rest. Bad input becomes U+FFFD and the
 * conversion goes on.
 */
#include "utf_text.h"

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Expects a code point up to U+10FFFF that is no surrogate; the callers see to that. U+20AC takes
// the three-byte branch and gives E2 82 AC.
void AppendCodePoint(char32_t c, std::string& utf8) {
    if (c < 0x80) {
        utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
        utf8 += static_cast<char>(0xC0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        utf8 += static_cast<char>(0xE0 | (c >> 12));
        utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        utf8 += static_cast<char>(0xF0 | (c >> 18));
        utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// What a lead byte promises: how many bytes follow, and the range of the first of
// them, which rules out overlong forms, surrogates and code points past U+10FFFF.
struct Lead {
    int following;
    unsigned char low;
    unsigned char high;
    char32_t bits;
};

Lead LeadOf(unsigned char byte) {
    // C0 and C1 are left out because they could only start overlong forms of ASCII: C1 BF would
    // spell 0x7F.
    if (byte >= 0xC2 && byte <= 0xDF) return {1, 0x80, 0xBF, byte & 0x1Fu};
    if (byte == 0xE0) return {2, 0xA0, 0xBF, byte & 0x0Fu};
    if (byte == 0xED) return {2, 0x80, 0x9F, byte & 0x0Fu};
    if (byte >= 0xE1 && byte <= 0xEF) return {2, 0x80, 0xBF, byte & 0x0Fu};
    if (byte == 0xF0) return {3, 0x90, 0xBF, byte & 0x07u};
    if (byte >= 0xF1 && byte <= 0xF3) return {3, 0x80, 0xBF, byte & 0x07u};
    if (byte == 0xF4) return {3, 0x80, 0x8F, byte & 0x07u};
    return {0, 0, 0, 0};  // a continuation byte, or one that UTF-8 never uses
}

}  // namespace

void utf::AppendUtf8(std::u16string_view utf16, std::string& utf8) {
    utf8.reserve(utf8.size() + utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (IsHighSurrogate(c) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The increment steps over the low
            // half, which would otherwise be read again as a lone surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            c = kReplacement;
        }
        AppendCodePoint(c, utf8);
    }
}

void utf::AppendUtf16(std::string_view utf8, std::u16string& utf16) {
    utf16.reserve(utf16.size() + utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[i++]);
        if (byte < 0x80) {
            utf16 += static_cast<char16_t>(byte);
            continue;
        }
        const Lead lead = LeadOf(byte);
        char32_t c = lead.bits;
        unsigned char low = lead.low;
        unsigned char high = lead.high;
        int taken = 0;
        // A byte that breaks the sequence is not part of it: it starts the next one.
        while (taken < lead.following && i < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[i]);
            // E2 82 41 gives one U+FFFD and then "A", as 41 is left for the next turn. E0 80 gives
            // two: 80 is below E0's limit of A0 and then fails as a lead byte.
            if (next < low || next > high) break;
            c = (c << 6) | (next & 0x3Fu);
            // Only the second byte has a special range; later ones may be any continuation byte.
            low = 0x80;
            high = 0xBF;
            ++i;
            ++taken;
        }
        if (lead.following == 0 || taken < lead.following) {
            utf16 += kReplacement;
        } else if (c >= 0x10000) {
            // The way back for U+1F600: 0xF600 splits into 0x3D and 0x200, giving D83D DE00.
            utf16 += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            utf16 += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            utf16 += static_cast<char16_t>(c);
        }
    }
}
