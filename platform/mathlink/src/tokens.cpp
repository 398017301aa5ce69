#include "tokens.h"

namespace ml {

std::string why_bad_token(std::span<const std::uint8_t> in) {
    using namespace token_layout;
    const std::uint8_t tag = in[0];
    const char* what = nullptr;
    switch (tag) {
        case kTagString: what = "a string"; break;
        case kTagSymbol: what = "a symbol"; break;
        case kTagFunction: {
            const std::uint32_t count = load_u32(in.data() + 1);
            if (count_too_large(count)) return "a function of " + std::to_string(count) + " arguments";
            what = "a function head";
            break;
        }
        default: return "unknown token tag " + std::to_string(tag);
    }
    const std::uint32_t length = load_u32(in.data() + text_length_at(tag));
    return std::string(what) + " of " + std::to_string(length) + " bytes exceeds the limit of " +
           std::to_string(text_limit(tag));
}

}  // namespace ml
