// Reading tokens from the incoming stream, and skipping packets.
#include "link.h"

using namespace ml;

bool MLink::peek(Token& token) {
  if (error != MLEOK) return false;
  // A reader asks for the type, then for the value: decode once for both.
  if (peeked_rd == rd) {
    token = peeked;
    return true;
  }
  while (true) {
    std::string why;
    switch (decode_token({rx.data() + rd, rx.size() - rd}, token, why)) {
      case Decoded::Ok:
        peeked = token;
        peeked_rd = rd;
        return true;
      case Decoded::Bad:
        return fail(MLEGBAD, "the peer sent a bad token: " + why);
      case Decoded::NeedMore:
        if (!fill()) return false;
        break;
    }
  }
}

bool MLink::skip_packet() {
  Token token;
  while (peek(token)) {
    consume(token);
    if (token.tag == kTagEnd || token.tag == kTagAbandon) {
      in_packet = false;
      return true;
    }
  }
  return false;
}

bool MLink::take_abandon(const Token& token) {
  consume(token);
  in_packet = false;
  return fail(MLEABANDONED, "the sender abandoned the packet");
}
