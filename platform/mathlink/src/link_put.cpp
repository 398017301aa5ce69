// Appending tokens to the outgoing buffer, sending whenever it is full.
#include <algorithm>

#include "link.h"

using namespace ml;

bool MLink::may_put() {
    if (error != MLEOK) return false;
    if (torn) return fail(MLEPSEQ, "an earlier write stopped inside a token; abandon the packet first");
    if (string_open) return fail(MLEPSEQ, "a string in pieces is not complete yet");
    return true;
}

bool MLink::make_room(std::size_t n) {
    if (frame_end || sizeof out - out_len < n) return flush_out();
    return true;
}

bool MLink::put_bytes(const void* bytes, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    if (frame_end && !flush_out()) {
        torn = true;
        return false;
    }
    while (n > 0) {
        std::size_t room = sizeof out - out_len;
        if (room == 0) {
            if (!flush_out()) {
                torn = true;
                return false;
            }
            continue;
        }
        std::size_t take = std::min(room, n);
        std::memcpy(out + out_len, p, take);
        out_len += take;
        p += take;
        n -= take;
    }
    wrote_since_end = true;
    return true;
}

bool MLink::put_fixed_slow(Tag tag, const void* value, std::size_t n) {
    if (!may_put()) return false;
    std::uint8_t token[9];
    token[0] = tag;
    std::memcpy(token + 1, value, n);
    // Whole or not at all, so a write that failed can be retried.
    return make_room(1 + n) && put_bytes(token, 1 + n);
}

static_assert(sizeof(MLink::out) < kMaxHeadLength);

bool MLink::put_text_token_slow(Tag tag, std::string_view text) {
    if (!may_put()) return false;
    std::uint32_t limit = tag == kTagString ? kMaxTextLength : kMaxHeadLength;
    if (text.size() > limit)
        return fail(MLEBADPARAM, "a text of " + std::to_string(text.size()) + " bytes is longer than a link carries (" +
                                     std::to_string(limit) + ")");
    std::uint8_t header[5];
    header[0] = tag;
    auto length = static_cast<std::uint32_t>(text.size());
    std::memcpy(header + 1, &length, 4);
    if (!make_room(sizeof header)) return false;
    std::size_t at = out_len;
    put_bytes(header, sizeof header);  // fits: cannot fail
    open_text(at, length);
    if (!put_bytes(text.data(), text.size())) return false;
    text_open = false;
    return true;
}
