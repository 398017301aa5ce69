// Fuzz target: received bytes through the frame parser and the token decoder.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frames.h"
#include "tokens.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ml::FrameParser parser;
    ml::TokenBytes tokens;
    std::vector<ml::LinkMessage> messages;
    // Arrival in two pieces, split where the first byte says, as a socket might deliver them.
    std::size_t split = size ? data[0] % (size + 1) : 0;
    bool sound =
        parser.feed({data, split}, tokens, messages) && parser.feed({data + split, size - split}, tokens, messages);
    (void)sound;
    std::span<const std::uint8_t> rest(tokens);
    ml::Token token;
    ml::Decoded decoded;
    while ((decoded = ml::decode_token(rest, token)) == ml::Decoded::Ok) {
        if (token.size == 0 || token.size > rest.size()) __builtin_trap();
        rest = rest.subspan(token.size);
    }
    if (decoded == ml::Decoded::Bad && ml::why_bad_token(rest).empty()) __builtin_trap();
    return 0;
}
