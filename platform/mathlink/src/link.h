// One link: its socket, its outgoing buffer and its incoming token stream.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "copy_text.h"
#include "environment.h"
#include "frames.h"
#include "link_proof.h"
#include "mathlink_extensions.h"
#include "socket_io.h"
#include "text_buffers.h"
#include "tokens.h"
#include "unique_fd.h"

struct MLYieldParams {
    long waited_ms;  // how long the current wait has lasted
};

namespace ml {

// The writer sends whenever this much token data is buffered. What 256 KiB buys
// over 64: a quarter of the sends, and of the peer's wake-ups (4.8% of the
// program's samples, writing the wide benchmark to CSV, were sendto waking the
// kernel); the program's system time 58 -> 51 ms, its CPU time 230 -> 220 ms (the
// lowest third of 40 runs). The socket's send buffer is widened to take it whole.
inline constexpr std::size_t kSendThreshold = 256 * 1024;
// Received bytes already read are dropped from the front of rx beyond this.
inline constexpr std::size_t kCompactAfter = 64 * 1024;
// Incoming data read ahead while the link waits to write.
inline constexpr std::size_t kReadAheadLimit = 1 << 20;
// The most data one read takes from the socket.
inline constexpr std::size_t kReceiveLimit = 64 * 1024;
// Slices of every wait: the yield function runs at least this often.
inline constexpr int kWaitSliceMs = 20;

// Proving: connected, our greeting sent, the peer's proof of the secret still to come.
enum class Connection { Listening, Connecting, Proving, Connected, Dead };

}  // namespace ml

struct MLink {
    MLEnvironment* env = nullptr;
    std::string name;

    // transport
    ml::UniqueFd listen_fd;
    ml::UniqueFd fd;
    ml::Connection connection = ml::Connection::Dead;
    std::string socket_path, private_dir;  // removed once the peer is accepted, or at close
    // Set while the peer is still to prove that it knows the link's secret (a launched
    // link, or one given a secret); gone once it has.
    std::unique_ptr<ml::LinkProof> proof;
    pid_t launched = 0;
    std::string launched_command;
    bool peer_closed = false;

    MLYieldFunctionObject yield = nullptr;
    MLMessageHandlerObject handler = nullptr;

    long error = MLEOK;
    std::string error_message;

    // Outgoing: [frame header][token bytes]. Bytes from `sent` on are not yet on the wire;
    // `frame_end` > 0 while a frame is partly sent.
    std::uint8_t out[ml::kFrameHeaderSize + ml::kSendThreshold];
    std::size_t out_len = ml::kFrameHeaderSize;
    std::size_t frame_end = 0, sent = 0;
    bool wrote_since_end = false;     // tokens written since the last packet end
    bool packet_partly_sent = false;  // some of the current packet is already on the wire
    std::size_t packet_start = ml::kFrameHeaderSize;
    bool torn = false;  // a write failed inside a text: only abandoning helps
    // Stream positions (token bytes since the start) of the text being written, so that an
    // abandoned packet can complete a text whose first part is already sent.
    std::uint64_t buffer_base = 0;  // position of out[kFrameHeaderSize]
    bool text_open = false;
    std::uint64_t text_start = 0, text_end = 0;
    std::uint64_t position(std::size_t index) const { return buffer_base + (index - ml::kFrameHeaderSize); }
    void open_text(std::size_t header_index, std::uint32_t length) {
        text_open = true;
        text_start = position(header_index);
        text_end = position(out_len) + length;
    }
    bool string_open = false;     // MLPutNext began a string in pieces
    bool string_started = false;  // its header (with the total length) is written
    long string_left = 0;         // bytes still to come of it

    // Incoming.
    ml::FrameParser parser;
    std::uint8_t framing[16];  // a greeting, frame header or message, read on its own
    ml::TokenBytes rx;         // token bytes; rx[rd..] unread
    std::size_t rd = 0;
    // rx.size() while the link has no error, else 0: the bound of MLGetTokenView's fast
    // path, where one compare stands for both tests (3 instructions a token fewer). Every
    // change of rx's size or of error calls sync_rx_end.
    std::size_t rx_end = 0;
    void sync_rx_end() { rx_end = error == MLEOK ? rx.size() : 0; }
    bool drained = false;                   // the last read took all the socket had
    std::vector<std::uint8_t> after_frame;  // read with a frame's start, beyond its data
    std::vector<ml::LinkMessage> messages;
    bool in_packet = false;  // MLNextPacket opened a packet not yet ended
    bool selected = false;   // MLGetNext has chosen the token at rd

    std::unordered_set<const char*> owned_texts;  // handed out by MLGetString and MLGetSymbol
    // The text handed out last, kept out of owned_texts: a reader gets a text and
    // disowns it before the next, so the set is seldom touched.
    const char* newest_text = nullptr;
    // The buffer of the last disowned text, reused for the next: no allocation per text.
    ml::TextBuffers text_buffers;
    std::unordered_set<std::string, ml::TextHash, std::equal_to<>> heads;  // function heads, kept for the link's life
    // The heads met last, by length: a row's heads (List, Missing) are found without hashing.
    const std::string* recent_heads[4] = {};
    // The token decoded at peeked_rd, until the next read changes rx.
    ml::Token peeked;
    std::size_t peeked_rd = static_cast<std::size_t>(-1);

    // --- state ---
    bool fail(long code, std::string message);
    bool usable() const { return error == MLEOK && connection != ml::Connection::Dead; }

    // --- transport (link_io.cpp) ---
    // Accepts or completes the connection and sends the greeting.
    bool ensure_connected();
    // ensure_connected, then waits for the peer's greeting.
    bool connect_and_greet();
    // Sends our greeting when the connection is already made; one still in progress (a
    // peer that has not taken it yet), and a listener's proof of the secret, are left
    // to the first use, for no yield function is set yet that could end a wait.
    bool greet_if_connected();
    // Sends every buffered byte.
    bool flush_out();
    // Sends a message frame at once, ahead of buffered data.
    bool send_message(int code, int argument);
    // Reads what the socket has without waiting; false on a broken stream.
    bool poll_incoming();
    // Makes more token bytes available, waiting for them (after sending what is buffered).
    bool fill();

    // --- tokens (link_tokens.cpp) ---
    // The token at rd, reading more as needed; nullptr on an error. A reader asks for the
    // type, then for the value: the token is decoded once for both.
    // Inline: it runs for every token that the readers other than MLGetTokenView take.
    [[gnu::always_inline]] const ml::Token* peek() {
        if (peeked_rd == rd && error == MLEOK) return &peeked;
        return peek_decode();
    }
    [[gnu::always_inline]] const ml::Token* peek_decode() {
        if (error != MLEOK) return nullptr;
        if (ml::decode_token({rx.data() + rd, rx.size() - rd}, peeked) != ml::Decoded::Ok) return peek_wait();
        peeked_rd = rd;
        return &peeked;
    }
    // The token is not whole yet, or bad: waits for it, or sets the error.
    const ml::Token* peek_wait();
    void consume(const ml::Token& token) {
        rd += token.size;
        selected = false;
    }
    // Skips to just past the end mark of the current packet.
    bool skip_packet();
    // Raises the abandon error for a reader inside the abandoned packet.
    bool take_abandon(const ml::Token& token);

    // --- writing (link_put.cpp) ---
    bool put_bytes(const void* bytes, std::size_t n);  // in pieces, sending as the buffer fills
    // The end of the room that a whole token goes straight into: the buffer's end, or 0
    // while a put needs the slow path (an error, a frame partly sent, a string in pieces
    // or a torn write). One compare stands for the five tests; with the slow path reached
    // by a jump, MLPutDouble takes 12 instructions where it took 25 (callgrind, the
    // program sending sasgen --bench 200000). Every change of error, frame_end,
    // string_open or torn calls sync_put_limit.
    std::size_t put_limit = sizeof out;
    void sync_put_limit() { put_limit = error == MLEOK && !frame_end && !string_open && !torn ? sizeof out : 0; }
    // Whether a whole token of n bytes goes straight into the buffer: the common case,
    // which needs none of the checks and bookkeeping of sending.
    bool fits_whole(std::size_t n) const { return out_len + n <= put_limit; }
    // A NUL-terminated text (MLPutString, MLPutSymbol, a head) measured as it is copied
    // to out[text_at...]: its length, or npos when the token does not go straight into the
    // buffer. Either way the text may have been copied in part, past out_len, where the
    // next token overwrites it.
    std::size_t copy_measured_text(std::size_t text_at, const char* text) {
        if (text_at + ml::kLeastTextRoom > put_limit) return std::string_view::npos;
        return ml::copy_until_nul(out + text_at, text, put_limit - text_at);
    }
    // A string or symbol token, its text NUL-terminated. out_len is read once: a store
    // into the buffer might be one into it, for all the compiler knows.
    int put_text_token(ml::Tag tag, const char* text) {
        const std::size_t at = out_len;
        const std::size_t length = copy_measured_text(at + 5, text);
        if (length == std::string_view::npos) return put_text_token_slow(tag, text);
        out[at] = tag;
        const auto n = static_cast<std::uint32_t>(length);
        std::memcpy(out + at + 1, &n, 4);
        out_len = at + ml::text_token_size(length);
        wrote_since_end = true;
        return 1;
    }
    // The slow paths return int, as the operations do, so that the fast paths reach them
    // by a jump, with no frame of their own.
    int put_text_token_slow(ml::Tag tag, const char* text);  // NUL-terminated
    bool may_put();
    bool make_room(std::size_t n);  // sends first unless n bytes fit

    // Fast path of the fixed-size tokens. The value goes to the slow path by value, not
    // by address, so the fast path needs no stack frame.
    template <typename T>
    int put_fixed(ml::Tag tag, T value) {
        if (!fits_whole(1 + sizeof(T))) return put_fixed_slow(tag, value);
        out[out_len] = tag;
        std::memcpy(out + out_len + 1, &value, sizeof(T));
        out_len += 1 + sizeof(T);
        wrote_since_end = true;
        return 1;
    }
    template <typename T>
    int put_fixed_slow(ml::Tag tag, T value);

  private:
    using Clock = std::chrono::steady_clock;
    enum class Read { Got, WouldBlock, Closed, Failed };
    bool wait(ml::SocketHandle wait_socket, short events);
    // Between the slices of a wait: false when it is to end, because the launched
    // program ended before it connected or the yield function says so.
    bool keep_waiting(Clock::time_point start, Clock::time_point& last_yield, bool slice_ran_out);
    // The socket of a connect is ready: finishes it and sends our greeting.
    bool complete_connect();
    // Sends bytes[done, size), waiting while the socket is full. `done` is the progress,
    // kept when a wait ends the sending early; if `cut_off` is given, a wait that ends
    // it with part of the bytes on the wire kills the link with that text.
    bool send_all(const std::uint8_t* bytes, std::size_t size, std::size_t& done, const char* what,
                  const char* cut_off = nullptr);
    bool send_pending();
    bool send_greeting();

    // --- the proof of the link's secret (link_proof.cpp) ---
    // Takes peers until one proves that it knows the secret, dropping every other.
    bool accept_proven_peer();
    void admit_proving_peer(ml::UniqueFd peer);
    enum class Heard { Waiting, Dropped, Proven };
    Heard hear_proving_peer(ml::ProvingPeer& peer);
    bool adopt_proven_peer(ml::ProvingPeer& peer);
    // The connector's side: proves first, then checks the listener's proof.
    bool prove_to_listener();
    bool receive_for_proof(std::size_t size);
    bool deliver_messages();
    Read read_chunk();
    Read read_frame_start();
    Read received(const ml::IoResult& result);
    // After the parser was fed what was read: fails the link if it found the stream broken.
    Read fed_or_failed(bool fed, const ml::IoResult& result);
    // Drops the bytes already read from the front of rx, when that is worth it.
    void compact_rx();
    // Reads until `done` holds, waiting as needed.
    template <typename Done>
    bool receive_until(Done done);
};
