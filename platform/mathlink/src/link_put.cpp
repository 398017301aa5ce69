// Appending tokens to the outgoing buffer, sending whenever it is full.
#include <algorithm>

#include "link.h"

using namespace ml;

// Gate before a new token begins: an error already set just gives false, while a torn token or an
// unfinished string in pieces is reported as MLEPSEQ.
bool MLink::may_put() {
    if (error != MLEOK) return false;
    if (torn) return fail(MLEPSEQ, "an earlier write stopped inside a token; abandon the packet first");
    if (string_open) return fail(MLEPSEQ, "a string in pieces is not complete yet");
    return true;
}

// Flushes ahead of a token that would not fit in the rest of the buffer, so that a short token is
// never split by a flush halfway through it.
bool MLink::make_room(std::size_t n) {
    if (frame_end || sizeof out - out_len < n) return flush_out();
    return true;
}

// Copies in chunks of whatever room is left, flushing each time the buffer is full: with 10 bytes
// of room and n = 25, 10 go in first and the other 15 after a flush. A flush that fails here may
// leave a token half written, so torn is set and may_put refuses further tokens.
bool MLink::put_bytes(const void* bytes, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    if (frame_end && !flush_out()) {
        torn = true;
        sync_put_limit();
        return false;
    }
    while (n > 0) {
        std::size_t room = sizeof out - out_len;
        if (room == 0) {
            if (!flush_out()) {
                torn = true;
                sync_put_limit();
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

// The value is copied in the machine's own byte order behind the tag: an int32 makes a token of 5
// bytes, a double one of 9.
template <typename T>
int MLink::put_fixed_slow(Tag tag, T value) {
    if (!may_put()) return 0;
    std::uint8_t token[1 + sizeof(T)];
    token[0] = tag;
    std::memcpy(token + 1, &value, sizeof(T));
    // Whole or not at all, so a write that failed can be retried.
    return make_room(sizeof token) && put_bytes(token, sizeof token);
}
template int MLink::put_fixed_slow(Tag tag, std::int32_t value);
template int MLink::put_fixed_slow(Tag tag, double value);

// A text that fits whole in the buffer is thereby shorter than kMaxHeadLength, so the direct copy
// below needs no check against that limit.
static_assert(sizeof(MLink::out) < kMaxHeadLength);

int MLink::put_text_token_slow(Tag tag, const char* measured_text) {
    const std::string_view text(measured_text);
    // A longer text that fits: straight into the buffer still, measured first.
    if (fits_whole(text_token_size(text.size()))) {
        out[out_len] = tag;
        const auto length = static_cast<std::uint32_t>(text.size());
        std::memcpy(out + out_len + 1, &length, 4);
        std::memcpy(out + out_len + 5, text.data(), text.size());
        out_len += text_token_size(text.size());
        wrote_since_end = true;
        return 1;
    }
    if (!may_put()) return 0;
    std::uint32_t limit = tag == kTagString ? kMaxTextLength : kMaxHeadLength;
    if (text.size() > limit)
        return fail(MLEBADPARAM, "a text of " + std::to_string(text.size()) + " bytes is longer than a link carries (" +
                                     std::to_string(limit) + ")");
    std::uint8_t header[5];
    header[0] = tag;
    auto length = static_cast<std::uint32_t>(text.size());
    std::memcpy(header + 1, &length, 4);
    if (!make_room(sizeof header)) return 0;
    // Taken after make_room, because a flush there can move out_len; this is where the header
    // starts.
    std::size_t at = out_len;
    put_bytes(header, sizeof header);  // fits: cannot fail
    open_text(at, length);
    // A failure returns before text_open is cleared: only a text written to its last byte closes
    // the token.
    if (!put_bytes(text.data(), text.size())) return 0;
    text_open = false;
    return 1;
}
