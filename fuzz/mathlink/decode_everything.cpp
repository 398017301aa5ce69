#include "decode_everything.h"

#include <span>
#include <string>
#include <vector>

#include "frames.h"
#include "tokens.h"

namespace ml::fuzz {
namespace {

// Decodes whole tokens from the front of `data` and drops them, as the link does.
bool DrainTokens(std::vector<std::uint8_t>& data) {
    std::size_t at = 0;
    for (;;) {
        Token token;
        std::string why;
        const auto rest = std::span<const std::uint8_t>(data).subspan(at);
        const Decoded result = decode_token(rest, token, why);
        if (result == Decoded::Bad) return false;
        if (result == Decoded::NeedMore) break;
        if (token.size == 0 || token.size > rest.size()) __builtin_trap();
        at += token.size;
    }
    data.erase(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

}  // namespace

void DecodeEverything(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    const std::size_t piece = 1 + data[0] % 64;
    std::span<const std::uint8_t> stream(data + 1, size - 1);
    FrameParser parser;
    std::vector<std::uint8_t> tokens;
    std::vector<LinkMessage> messages;
    while (!stream.empty()) {
        const std::size_t n = std::min(piece, stream.size());
        if (!parser.feed(stream.first(n), tokens, messages)) return;
        if (!DrainTokens(tokens)) return;
        stream = stream.subspan(n);
    }
}

}  // namespace ml::fuzz
