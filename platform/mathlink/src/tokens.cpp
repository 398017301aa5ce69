#include "tokens.h"

#include <cstring>

namespace ml {
namespace {

std::uint32_t load_u32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

Decoded decode_text(std::span<const std::uint8_t> in, std::size_t at, std::uint32_t limit,
                    const char* what, Token& token, std::string& why) {
  if (in.size() < at + 4) return Decoded::NeedMore;
  std::uint32_t length = load_u32(in.data() + at);
  if (length > limit) {
    why = std::string(what) + " of " + std::to_string(length) + " bytes exceeds the limit of " +
          std::to_string(limit);
    return Decoded::Bad;
  }
  std::size_t end = at + 4 + length;
  if (in.size() < end) return Decoded::NeedMore;
  token.text = std::string_view(reinterpret_cast<const char*>(in.data() + at + 4), length);
  token.size = end;
  return Decoded::Ok;
}

}  // namespace

Decoded decode_token(std::span<const std::uint8_t> in, Token& token, std::string& why) {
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
      return decode_text(in, 1, kMaxTextLength, "a string", token, why);
    case kTagSymbol:
      return decode_text(in, 1, kMaxHeadLength, "a symbol", token, why);
    case kTagFunction:
      if (in.size() < 5) return Decoded::NeedMore;
      token.count = load_u32(in.data() + 1);
      if (token.count > 0x7fffffffu) {
        why = "a function of " + std::to_string(token.count) + " arguments";
        return Decoded::Bad;
      }
      return decode_text(in, 5, kMaxHeadLength, "a function head", token, why);
    case kTagEnd:
    case kTagAbandon:
      token.size = 1;
      return Decoded::Ok;
    default:
      why = "unknown token tag " + std::to_string(in[0]);
      return Decoded::Bad;
  }
}

}  // namespace ml
