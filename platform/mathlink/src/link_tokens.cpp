// Reading tokens from the incoming stream, and skipping packets.
#include "link.h"

using namespace ml;

// Decodes from rd again after each fill until a whole token is there. Nothing is consumed, and
// null means that the token was bad or that fill failed.
const Token* MLink::peek_wait() {
    while (true) {
        const std::span<const std::uint8_t> unread{rx.data() + rd, rx.size() - rd};
        switch (decode_token(unread, peeked)) {
            case Decoded::Ok: peeked_rd = rd; return &peeked;
            case Decoded::Bad: fail(MLEGBAD, "the peer sent a bad token: " + why_bad_token(unread)); return nullptr;
            case Decoded::NeedMore:
                if (!fill()) return nullptr;
                break;
        }
    }
}

// An abandon token ends the packet just as an end token does; false means that peek had no token
// to give.
bool MLink::skip_packet() {
    while (const Token* token = peek()) {
        consume(*token);
        if (token->tag == kTagEnd || token->tag == kTagAbandon) {
            in_packet = false;
            return true;
        }
    }
    return false;
}

// The token is consumed before the failure is raised, so that it is not read again.
bool MLink::take_abandon(const Token& token) {
    consume(token);
    in_packet = false;
    return fail(MLEABANDONED, "the sender abandoned the packet");
}
