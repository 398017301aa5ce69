// The token encoding inside data frames: a tag byte, then fixed little-endian fields.
#pragma once

#include <cstddef>
#include <cstdint>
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
  std::uint32_t count = 0;     // arguments of a function
  std::string_view text;       // string, symbol or function head; points into the input
  std::size_t size = 0;        // encoded bytes
};

enum class Decoded { Ok, NeedMore, Bad };

// Decodes the token at the start of `in`. On Bad, `why` says what is wrong.
Decoded decode_token(std::span<const std::uint8_t> in, Token& token, std::string& why);

// Bytes that the token for a text of `length` takes (tag + length field + text).
inline constexpr std::size_t text_token_size(std::size_t length) { return 5 + length; }

}  // namespace ml
