// The writing operations.
#include "link.h"
#include "link_calls.h"

using namespace ml;

namespace {

// 'F', u32 argument count, u32 head length; the head follows.
constexpr std::size_t kFunctionHeaderSize = 9;
void write_function_header(std::uint8_t* token, int count, std::size_t head_length) {
    token[0] = kTagFunction;
    const auto n = static_cast<std::uint32_t>(count);
    const auto length = static_cast<std::uint32_t>(head_length);
    std::memcpy(token + 1, &n, 4);
    std::memcpy(token + 5, &length, 4);
}

// Out of line, as every path that builds a message: the fast paths need no frame.
[[gnu::noinline]] int refuse(MLINK link, long code, const char* message) {
    return link->fail(code, message);
}

[[gnu::noinline]] int put_function_slow(MLINK link, const char* head, int count) {
    if (!head || count < 0) return refuse(link, MLEBADPARAM, "MLPutFunction needs a head and a count of 0 or more");
    std::string_view text(head);
    // A longer head that fits: straight into the buffer still, measured first.
    if (link->fits_whole(kFunctionHeaderSize + text.size())) {
        write_function_header(link->out + link->out_len, count, text.size());
        std::memcpy(link->out + link->out_len + kFunctionHeaderSize, text.data(), text.size());
        link->out_len += kFunctionHeaderSize + text.size();
        link->wrote_since_end = true;
        return 1;
    }
    if (!link->may_put()) return 0;
    if (text.size() > kMaxHeadLength) return link->fail(MLEBADPARAM, "a function head is too long");
    std::uint8_t token[kFunctionHeaderSize];
    write_function_header(token, count, text.size());
    if (!link->make_room(sizeof token)) return 0;
    std::size_t at = link->out_len;
    link->put_bytes(token, sizeof token);  // fits: cannot fail
    link->open_text(at, static_cast<std::uint32_t>(text.size()));
    if (!link->put_bytes(text.data(), text.size())) return 0;
    link->text_open = false;
    return 1;
}

int put_function(MLINK link, const char* head, int count) {
    if (!link) return 0;
    if (!head || count < 0) return put_function_slow(link, head, count);
    const std::size_t at = link->out_len;
    const std::size_t length = link->copy_measured_text(at + kFunctionHeaderSize, head);  // Missing, List
    if (length == std::string_view::npos) return put_function_slow(link, head, count);
    write_function_header(link->out + at, count, length);
    link->out_len = at + kFunctionHeaderSize + length;
    link->wrote_since_end = true;
    return 1;
}

}  // namespace

// The calls tests may make fail; constant-initialised, so no call ever finds it empty.
namespace ml::testing {
namespace {
constexpr LinkCalls kLibraryCalls{put_function};
LinkCalls overridable_calls = kLibraryCalls;
}  // namespace

const LinkCalls& LibraryCalls() {
    return kLibraryCalls;
}

LinkCalls& OverridableCalls() {
    return overridable_calls;
}

}  // namespace ml::testing

extern "C" {

int MLPutFunction(MLINK link, const char* head, int count) {
    return ml::testing::overridable_calls.MLPutFunction(link, head, count);
}

int MLPutString(MLINK link, const char* text) {
    if (!link) return 0;
    if (!text) return refuse(link, MLEBADPARAM, "MLPutString was given no text");
    return link->put_text_token(kTagString, text);
}

int MLPutSymbol(MLINK link, const char* name) {
    if (!link) return 0;
    if (!name || !*name) return refuse(link, MLEBADPARAM, "MLPutSymbol was given no name");
    return link->put_text_token(kTagSymbol, name);
}

int MLPutInteger(MLINK link, int value) {
    return link ? link->put_fixed(kTagInteger, static_cast<std::int32_t>(value)) : 0;
}

int MLPutDouble(MLINK link, double value) {
    return link ? link->put_fixed(kTagReal, value) : 0;
}

int MLPutNext(MLINK link, int token) {
    if (!link || !link->may_put()) return 0;
    if (token != MLTKSTR)
        return link->fail(MLEPBTK,
                          "MLPutNext can only begin a string in pieces (MLTKSTR), not token " + std::to_string(token));
    link->string_open = true;
    link->string_started = false;
    link->put_limit = 0;
    return 1;
}

int MLPut8BitCharacters(MLINK link, long remaining, const unsigned char* bytes, long count) {
    if (!link || link->error != MLEOK) return 0;
    if (!link->string_open)
        return link->fail(MLEPSEQ, "MLPut8BitCharacters without MLPutNext(link, MLTKSTR) before it");
    if (remaining < 0 || count < 0 || (count > 0 && !bytes))
        return link->fail(MLEBADPARAM, "MLPut8BitCharacters needs counts of 0 or more and the bytes");
    if (!link->string_started) {
        long long total = static_cast<long long>(remaining) + count;
        if (total > kMaxTextLength)
            return link->fail(MLEBADPARAM,
                              "a string of " + std::to_string(total) + " bytes is longer than a link carries");
        std::uint8_t header[5];
        header[0] = kTagString;
        auto length = static_cast<std::uint32_t>(total);
        std::memcpy(header + 1, &length, 4);
        if (!link->make_room(sizeof header)) return 0;
        std::size_t at = link->out_len;
        link->put_bytes(header, sizeof header);  // fits: cannot fail
        link->open_text(at, length);
        link->string_started = true;
        link->string_left = static_cast<long>(total);
    }
    if (count > link->string_left || link->string_left - count != remaining)
        return link->fail(MLEPSEQ, "string in pieces: " + std::to_string(link->string_left) +
                                       " bytes were still to come, but this piece has " + std::to_string(count) +
                                       " and announces " + std::to_string(remaining) + " more");
    if (!link->put_bytes(bytes, static_cast<std::size_t>(count))) return 0;
    link->string_left -= count;
    if (link->string_left == 0) {
        link->string_open = link->text_open = false;
        link->sync_put_limit();
    }
    return 1;
}

int MLEndPacket(MLINK link) {
    if (!link || !link->may_put()) return 0;
    if (!link->wrote_since_end) return 1;
    std::uint8_t end = kTagEnd;
    if (!link->make_room(1) || !link->put_bytes(&end, 1)) return 0;
    link->wrote_since_end = false;
    link->packet_partly_sent = false;
    link->packet_start = link->out_len;
    return 1;
}

int MLFlush(MLINK link) {
    return link && link->flush_out();
}

int MLPutMessage(MLINK link, int message) {
    return link && link->send_message(message, 0);
}

int VlnkAbandonPacket(MLINK link) {
    if (!link) return 0;
    bool reached_peer = link->packet_partly_sent;
    if (link->frame_end) reached_peer = reached_peer || link->wrote_since_end;
    // Once part of the packet is on the wire, the buffer may begin with the rest of a
    // token whose start was sent: it stays, or the reader would find a torn token.
    else if (!reached_peer)
        link->out_len = link->packet_start;
    // A text whose beginning stays in the stream is completed with zero bytes, so that
    // the reader finds the abandon mark where a token begins.
    std::uint64_t kept_end = link->position(link->out_len);
    std::uint64_t owed =
        link->text_open && link->text_start < kept_end && link->text_end > kept_end ? link->text_end - kept_end : 0;
    link->string_open = link->text_open = link->torn = false;
    link->sync_put_limit();
    link->wrote_since_end = false;
    link->packet_partly_sent = false;
    if (!reached_peer) return 1;
    static const std::uint8_t zeros[4096] = {};
    while (owed > 0) {
        std::size_t n = owed < sizeof zeros ? static_cast<std::size_t>(owed) : sizeof zeros;
        if (!link->put_bytes(zeros, n)) return 0;
        owed -= n;
    }
    std::uint8_t abandon = kTagAbandon;
    if (!link->put_bytes(&abandon, 1)) return 0;
    link->wrote_since_end = false;
    link->packet_start = link->out_len;
    return 1;
}

}  // extern "C"
