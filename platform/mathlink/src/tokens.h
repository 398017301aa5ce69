// The token encoding inside data frames: a tag byte, then fixed little-endian fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace ml {

enum Tag : std::uint8_t {
    kTagFunction = 'F',  // u32 argument count, u32 head length, head bytes
    kTagString = 'S',    // u32 length, bytes
    kTagSymbol = 'Y',    // u32 length, bytes
    kTagInteger = 'I',   // i32
    kTagReal = 'R',      // f64
    kTagEnd = 'E',       // end of packet
    kTagAbandon = 'A',   // the sender dropped the packet in progress
};

// Longest text a peer may declare; a longer one is refused before any memory is taken.
inline constexpr std::uint32_t kMaxTextLength = 64u << 20;
inline constexpr std::uint32_t kMaxHeadLength = 1u << 20;

struct Token {
    Tag tag{};
    std::int32_t integer = 0;
    double real = 0;
    std::uint32_t count = 0;  // arguments of a function
    std::string_view text;    // string, symbol or function head; points into the input
    std::size_t size = 0;     // encoded bytes
};

enum class Decoded { Ok, NeedMore, Bad };

namespace token_layout {
inline std::uint32_t load_u32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline bool count_too_large(std::uint32_t count) {
    return count > 0x7fffffffu;
}
inline std::uint32_t text_limit(std::uint8_t tag) {
    return tag == kTagString ? kMaxTextLength : kMaxHeadLength;
}
// Where the length of a text token's text sits.
inline std::size_t text_length_at(std::uint8_t tag) {
    return tag == kTagFunction ? 5 : 1;
}

inline Decoded decode_text(std::span<const std::uint8_t> in, Token& token) {
    const std::size_t at = text_length_at(token.tag);
    if (in.size() < at + 4) return Decoded::NeedMore;
    const std::uint32_t length = load_u32(in.data() + at);
    if (length > text_limit(token.tag)) return Decoded::Bad;
    const std::size_t end = at + 4 + length;
    if (in.size() < end) return Decoded::NeedMore;
    token.text = std::string_view(reinterpret_cast<const char*>(in.data() + at + 4), length);
    token.size = end;
    return Decoded::Ok;
}
}  // namespace token_layout

// Decodes the token at the start of `in`. Inline: it runs once for every token read.
inline Decoded decode_token(std::span<const std::uint8_t> in, Token& token) {
    using namespace token_layout;
    if (in.empty()) return Decoded::NeedMore;
    token.tag = static_cast<Tag>(in[0]);
    switch (in[0]) {
        case kTagInteger:
            if (in.size() < 5) return Decoded::NeedMore;
            std::memcpy(&token.integer, in.data() + 1, 4);
            token.size = 5;
            return Decoded::Ok;
        case kTagReal:
            if (in.size() < 9) return Decoded::NeedMore;
            std::memcpy(&token.real, in.data() + 1, 8);
            token.size = 9;
            return Decoded::Ok;
        case kTagString:
        case kTagSymbol: return decode_text(in, token);
        case kTagFunction:
            if (in.size() < 5) return Decoded::NeedMore;
            token.count = load_u32(in.data() + 1);
            if (count_too_large(token.count)) return Decoded::Bad;
            return decode_text(in, token);
        case kTagEnd:
        case kTagAbandon: token.size = 1; return Decoded::Ok;
        default: return Decoded::Bad;
    }
}
// What is wrong with the token at the start of `in`, for which decode_token said Bad.
std::string why_bad_token(std::span<const std::uint8_t> in);

// Bytes that the token for a text of `length` takes (tag + length field + text).
inline constexpr std::size_t text_token_size(std::size_t length) {
    return 5 + length;
}

}  // namespace ml
