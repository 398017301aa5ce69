// Moving bytes: connecting, greeting, waiting with the yield function, sending, receiving.
#include <algorithm>
#include <cstring>

#include "errors.h"
#include "handshake.h"
#include "launch.h"
#include "link.h"
#include "socket_io.h"
#include "transport.h"

using namespace ml;

namespace {
std::string os_error(const std::string& what) {
    return what + ": " + socket_error_text();
}

std::string send_error(IoOutcome outcome, const std::string& what) {
    if (outcome == IoOutcome::PeerGone) return "the peer closed the link (" + what + ")";
    return os_error(what);
}
}  // namespace

bool MLink::fail(long code, std::string message) {
    if (error == MLEOK || error_is_fatal(code)) {
        error = code;
        error_message = std::move(message);
        put_limit = rx_end = 0;
    }
    if (error_is_fatal(code)) {
        if (fd) shutdown_socket(fd.get());
        connection = Connection::Dead;
    }
    return false;
}

bool MLink::keep_waiting(Clock::time_point start, Clock::time_point& last_yield, bool slice_ran_out) {
    if (launched && connection == Connection::Listening) {
        std::string status;
        if (launched_program_exited(launched, status))
            return fail(MLELAUNCH,
                        "the launched program \"" + launched_command + "\" ended before it connected (" + status + ")");
    }
    auto now = Clock::now();
    if (yield && (slice_ran_out || now - last_yield >= std::chrono::milliseconds(kWaitSliceMs))) {
        last_yield = now;
        MLYieldParams params{
            static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count())};
        if (yield(this, &params) != 0) return fail(MLEABORT, "the yield function ended the wait");
    }
    return true;
}

bool MLink::wait(SocketHandle wait_socket, short events) {
    const auto start = Clock::now();
    auto last_yield = start;
    while (true) {
        SocketWait waits[2] = {{wait_socket, events, 0}, {kNoSocket, kReadable, 0}};
        int count = 1;
        // While waiting for anything else, keep taking in what the peer sends, within a bound.
        bool watch_incoming = connection == Connection::Connected && !peer_closed &&
                              !(wait_socket == fd.get() && (events & kReadable)) && rx.size() - rd < kReadAheadLimit;
        if (watch_incoming) {
            if (wait_socket == fd.get())
                waits[0].wanted |= kReadable;
            else
                waits[count++].socket = fd.get();
        }
        int n = wait_sockets(waits, count, kWaitSliceMs);
        if (n < 0) return fail(MLEDEAD, os_error("waiting on the link"));
        if (n > 0) {
            short incoming = watch_incoming ? (count == 2 ? waits[1].woken : waits[0].woken) : 0;
            if (incoming & (kReadable | kHungUp | kBroken)) {
                if (read_chunk() == Read::Failed || !deliver_messages()) return false;
            }
            if (waits[0].woken & (events | kHungUp | kBroken)) return true;
        }
        if (!keep_waiting(start, last_yield, n == 0)) return false;
    }
}

bool MLink::send_all(const std::uint8_t* bytes, std::size_t size, std::size_t& done, const char* what,
                     const char* cut_off) {
    while (done < size) {
        const IoResult r = send_some(fd.get(), bytes + done, size - done);
        if (r.outcome == IoOutcome::Moved) {
            done += r.bytes;
        } else if (r.outcome == IoOutcome::WouldBlock) {
            if (!wait(fd.get(), kWritable)) {
                if (cut_off && done) fail(MLEDEAD, cut_off);
                return false;
            }
        } else {
            return fail(MLEDEAD, send_error(r.outcome, what));
        }
    }
    return true;
}

bool MLink::send_greeting() {
    const auto hello = make_hello();
    std::size_t done = 0;
    return send_all(hello.data(), hello.size(), done, "sending the link greeting");
}

bool MLink::complete_connect() {
    TransportError te;
    if (!finish_connect(fd.get(), name, te)) return fail(te.code, te.text);
    if (!proof) {
        connection = Connection::Connected;
        return send_greeting();
    }
    connection = Connection::Proving;
    const auto hello = make_proving_hello(proof->nonce);
    std::size_t done = 0;
    return send_all(hello.data(), hello.size(), done, "sending the link greeting");
}

bool MLink::ensure_connected() {
    switch (connection) {
        case Connection::Connected: return true;
        case Connection::Dead:
            if (error == MLEOK) fail(MLECLOSED, "the link is not connected");
            return false;
        case Connection::Proving: return prove_to_listener();
        case Connection::Listening:
            if (proof) return accept_proven_peer();
            while (true) {
                TransportError te;
                SocketHandle peer = accept_peer(listen_fd.get(), te);
                if (peer != kNoSocket) {
                    fd.reset(peer);
                    listen_fd.reset();
                    // The name has served: gone now, it outlives no end of this process, not even a kill.
                    remove_local_names(socket_path, private_dir);
                    socket_path.clear();
                    private_dir.clear();
                    break;
                }
                if (te.code) return fail(te.code, te.text);
                if (!wait(listen_fd.get(), kReadable)) return false;
            }
            break;
        case Connection::Connecting:
            if (!wait(fd.get(), kWritable) || !complete_connect()) return false;
            return connection == Connection::Connected || prove_to_listener();
    }
    connection = Connection::Connected;
    return send_greeting();
}

void MLink::compact_rx() {
    if (rd == rx.size()) {
        rx.clear();
        rd = 0;
    } else if (rd >= kCompactAfter) {
        rx.drop_front(rd);
        rd = 0;
    }
    sync_rx_end();
}

MLink::Read MLink::read_chunk() {
    if (peer_closed) return Read::Closed;
    // Data goes from the socket straight into rx. The greeting, and what is left of a
    // frame header or message, is read on its own, no further than itself, so that the
    // data after it goes straight too.
    if (parser.at_frame_boundary() && parser.greeted()) return read_frame_start();
    if (const std::size_t wanted = parser.data_to_come()) {
        compact_rx();
        const std::size_t start = rx.size();
        const std::size_t take = std::min(wanted, kReceiveLimit);
        rx.resize(start + take);
        // The rest of a frame is read with the header of the next, when that has come:
        // one call a frame where there were two.
        const IoResult r = take == wanted
                               ? receive_some_into_two(fd.get(), rx.data() + start, take, framing, kFrameHeaderSize)
                               : receive_some(fd.get(), rx.data() + start, take);
        const std::size_t data = std::min(r.bytes, take);
        drained = r.bytes < take + (take == wanted ? kFrameHeaderSize : 0);
        rx.resize(start + data);
        peeked_rd = static_cast<std::size_t>(-1);  // rx may have moved
        bool fed = true;
        if (r.outcome == IoOutcome::Moved) {
            parser.took_data(data);
            if (r.bytes > data) fed = parser.feed({framing, r.bytes - data}, rx, messages);
        }
        return fed_or_failed(fed, r);
    }
    const std::size_t wanted = std::min(parser.framing_to_come(), sizeof framing);
    const IoResult r = receive_some(fd.get(), framing, wanted);
    drained = r.bytes < wanted;
    return fed_or_failed(r.outcome != IoOutcome::Moved || parser.feed({framing, r.bytes}, rx, messages), r);
}

MLink::Read MLink::read_frame_start() {
    // A frame's header is read with what follows it, up to kReceiveLimit bytes, into rx:
    // after a wait, one call takes a whole frame where two did. What follows the frame's
    // data (the next frame, read in part) is taken out again and fed to the parser.
    compact_rx();
    const std::size_t start = rx.size();
    rx.resize(start + kReceiveLimit);
    const IoResult r = receive_some_into_two(fd.get(), framing, kFrameHeaderSize, rx.data() + start, kReceiveLimit);
    drained = r.bytes < kFrameHeaderSize + kReceiveLimit;
    const std::size_t header = std::min(r.bytes, kFrameHeaderSize);
    const std::size_t after = r.bytes - header;  // in rx from start on
    rx.resize(start + after);
    peeked_rd = static_cast<std::size_t>(-1);  // rx may have moved
    if (r.outcome != IoOutcome::Moved) return fed_or_failed(true, r);
    if (!parser.feed({framing, header}, rx, messages)) {
        rx.resize(start);
        return fed_or_failed(false, r);
    }
    const std::size_t data = std::min(after, parser.data_to_come());
    if (data) parser.took_data(data);
    if (data == after) return fed_or_failed(true, r);
    after_frame.assign(rx.data() + start + data, rx.data() + start + after);
    rx.resize(start + data);
    return fed_or_failed(parser.feed(after_frame, rx, messages), r);
}

MLink::Read MLink::fed_or_failed(bool fed, const IoResult& result) {
    sync_rx_end();
    if (!fed) {
        fail(parser.refused_greeting() ? MLEHANDSHAKE : MLEGBAD, parser.error());
        return Read::Failed;
    }
    return received(result);
}

MLink::Read MLink::received(const IoResult& result) {
    switch (result.outcome) {
        case IoOutcome::Moved: return Read::Got;
        case IoOutcome::WouldBlock: return Read::WouldBlock;
        case IoOutcome::PeerGone: peer_closed = true; return Read::Closed;
        case IoOutcome::Failed: break;
    }
    fail(MLEDEAD, os_error("reading from the link"));
    return Read::Failed;
}

bool MLink::deliver_messages() {
    // Without a handler, messages wait for one, within a bound.
    constexpr std::size_t kKeptMessages = 64;
    if (!handler) {
        if (messages.size() > kKeptMessages) messages.erase(messages.begin(), messages.end() - kKeptMessages);
        return true;
    }
    while (!messages.empty()) {
        auto batch = std::move(messages);
        messages.clear();
        for (const auto& m : batch)
            if (auto h = handler) h(this, m.code, m.argument);
    }
    return true;
}

template <typename Done>
bool MLink::receive_until(Done done) {
    while (!done()) {
        // The socket had no more at the last read: waiting first saves the read that
        // would find nothing.
        if (drained && !wait(fd.get(), kReadable)) return false;
        switch (read_chunk()) {
            case Read::Got: deliver_messages(); break;
            case Read::WouldBlock:
                if (!wait(fd.get(), kReadable)) return false;
                break;
            case Read::Closed:
                return fail(MLEDEAD,
                            parser.greeted() ? "the peer closed the link" : "the peer closed the link before greeting");
            case Read::Failed: return false;
        }
    }
    return true;
}

bool MLink::greet_if_connected() {
    SocketWait writable{fd.get(), kWritable, 0};
    if (wait_sockets(&writable, 1, 0) == 0) return true;
    // Our greeting only: a listener's proof is awaited at the first use.
    return complete_connect();
}

bool MLink::connect_and_greet() {
    if (!ensure_connected()) return false;
    return receive_until([this] { return parser.greeted(); });
}

bool MLink::poll_incoming() {
    if (connection != Connection::Connected) return usable();
    while (rx.size() - rd < kReadAheadLimit) {
        Read r = read_chunk();
        if (r == Read::Failed) return false;
        if (r != Read::Got) break;
    }
    deliver_messages();
    return usable();
}

bool MLink::fill() {
    if (error != MLEOK) return false;
    const std::size_t before = rx.size() - rd;
    // Sending may itself read ahead what the peer has sent. With nothing to send there is
    // no flush, whose look at the socket would find nothing new but cost a call.
    if (!ensure_connected() || ((frame_end || out_len > kFrameHeaderSize) && !flush_out())) return false;
    return receive_until([this, before] { return rx.size() - rd > before; });
}

bool MLink::send_pending() {
    // A frame cut off by a wait stays pending: the next flush goes on from `sent`.
    if (!send_all(out, frame_end, sent, "sending on the link")) return false;
    buffer_base += frame_end - kFrameHeaderSize;
    frame_end = sent = 0;
    out_len = packet_start = kFrameHeaderSize;
    sync_put_limit();
    return true;
}

bool MLink::flush_out() {
    if (error != MLEOK || !ensure_connected()) return false;
    if (!poll_incoming()) return false;
    if (frame_end) return send_pending();
    if (out_len == kFrameHeaderSize) return true;
    write_frame_header(out, kFrameData, static_cast<std::uint32_t>(out_len - kFrameHeaderSize));
    frame_end = out_len;
    sent = 0;
    put_limit = 0;
    if (wrote_since_end) packet_partly_sent = true;
    return send_pending();
}

bool MLink::send_message(int code, int argument) {
    if (error != MLEOK || !ensure_connected()) return false;
    if (frame_end && !send_pending()) return false;
    std::uint8_t frame[kFrameHeaderSize + kMessagePayloadSize];
    write_frame_header(frame, kFrameMessage, kMessagePayloadSize);
    std::memcpy(frame + kFrameHeaderSize, &code, 4);
    std::memcpy(frame + kFrameHeaderSize + 4, &argument, 4);
    // A message is sent from here, not kept: part of one on the wire ends the stream.
    std::size_t done = 0;
    return send_all(frame, sizeof frame, done, "sending a message on the link",
                    "a message was cut off while being sent");
}
