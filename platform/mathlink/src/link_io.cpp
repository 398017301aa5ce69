// Moving bytes: connecting, greeting, waiting with the yield function, sending, receiving.
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "errors.h"
#include "handshake.h"
#include "launch.h"
#include "link.h"
#include "transport.h"

using namespace ml;

namespace {
std::string os_error(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

std::string send_error(const std::string& what) {
    if (errno == EPIPE || errno == ECONNRESET) return "the peer closed the link (" + what + ")";
    return os_error(what);
}
}  // namespace

bool MLink::fail(long code, std::string message) {
    if (error == MLEOK || error_is_fatal(code)) {
        error = code;
        error_message = std::move(message);
    }
    if (error_is_fatal(code)) {
        if (fd) ::shutdown(fd.get(), SHUT_RDWR);
        connection = Connection::Dead;
    }
    return false;
}

bool MLink::wait(int wait_fd, short events) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last_yield = start;
    while (true) {
        pollfd fds[2] = {{wait_fd, events, 0}, {-1, POLLIN, 0}};
        nfds_t count = 1;
        // While waiting for anything else, keep taking in what the peer sends, within a bound.
        bool watch_incoming = connection == Connection::Connected && !peer_closed &&
                              !(wait_fd == fd.get() && (events & POLLIN)) && rx.size() - rd < kReadAheadLimit;
        if (watch_incoming) {
            if (wait_fd == fd.get())
                fds[0].events |= POLLIN;
            else
                fds[count++].fd = fd.get();
        }
        int n = ::poll(fds, count, kWaitSliceMs);
        if (n < 0 && errno != EINTR) return fail(MLEDEAD, os_error("waiting on the link"));
        if (n > 0) {
            short incoming = watch_incoming ? (count == 2 ? fds[1].revents : fds[0].revents) : 0;
            if (incoming & (POLLIN | POLLHUP | POLLERR)) {
                if (read_chunk() == Read::Failed || !deliver_messages()) return false;
            }
            if (fds[0].revents & (events | POLLHUP | POLLERR | POLLNVAL)) return true;
        }
        if (launched && connection == Connection::Listening) {
            std::string status;
            if (launched_program_exited(launched, status))
                return fail(MLELAUNCH, "the launched program \"" + launched_command + "\" ended before it connected (" +
                                           status + ")");
        }
        auto now = Clock::now();
        if (yield && (n == 0 || now - last_yield >= std::chrono::milliseconds(kWaitSliceMs))) {
            last_yield = now;
            MLYieldParams params{
                static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count())};
            if (yield(this, &params) != 0) return fail(MLEABORT, "the yield function ended the wait");
        }
    }
}

bool MLink::send_greeting() {
    auto hello = make_hello();
    std::size_t done = 0;
    while (done < hello.size()) {
        ssize_t n = ::send(fd.get(), hello.data() + done, hello.size() - done, MSG_NOSIGNAL);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!wait(fd.get(), POLLOUT)) return false;
        } else {
            return fail(MLEDEAD, send_error("sending the link greeting"));
        }
    }
    return true;
}

bool MLink::ensure_connected() {
    switch (connection) {
        case Connection::Connected: return true;
        case Connection::Dead:
            if (error == MLEOK) fail(MLECLOSED, "the link is not connected");
            return false;
        case Connection::Listening:
            while (true) {
                TransportError te;
                int peer = accept_peer(listen_fd.get(), te);
                if (peer >= 0) {
                    fd.reset(peer);
                    listen_fd.reset();
                    // The name has served: gone now, it outlives no end of this process, not even a kill.
                    remove_local_names(socket_path, private_dir);
                    socket_path.clear();
                    private_dir.clear();
                    break;
                }
                if (te.code) return fail(te.code, te.text);
                if (!wait(listen_fd.get(), POLLIN)) return false;
            }
            break;
        case Connection::Connecting: {
            if (!wait(fd.get(), POLLOUT)) return false;
            TransportError te;
            if (!finish_connect(fd.get(), name, te)) return fail(te.code, te.text);
            break;
        }
    }
    connection = Connection::Connected;
    return send_greeting();
}

void MLink::compact_rx() {
    if (rd == rx.size()) {
        rx.clear();
        rd = 0;
    } else if (rd >= kSendThreshold) {
        rx.erase(rx.begin(), rx.begin() + static_cast<std::ptrdiff_t>(rd));
        rd = 0;
    }
}

MLink::Read MLink::read_chunk() {
    if (peer_closed) return Read::Closed;
    // Data goes from the socket straight into rx; the framing is read on its own, no
    // further than itself, so that the data after it goes straight too.
    if (const std::size_t wanted = parser.data_to_come()) {
        compact_rx();
        const std::size_t start = rx.size();
        rx.resize(start + std::min(wanted, kReceiveLimit));
        const ssize_t n = ::recv(fd.get(), rx.data() + start, rx.size() - start, 0);
        rx.resize(start + (n > 0 ? static_cast<std::size_t>(n) : 0));
        peeked_rd = static_cast<std::size_t>(-1);  // rx may have moved
        if (n > 0) parser.took_data(static_cast<std::size_t>(n));
        return received(n);
    }
    const ssize_t n = ::recv(fd.get(), framing, std::min(parser.framing_to_come(), sizeof framing), 0);
    if (n > 0 && !parser.feed({framing, static_cast<std::size_t>(n)}, rx, messages)) {
        fail(parser.refused_greeting() ? MLEHANDSHAKE : MLEGBAD, parser.error());
        return Read::Failed;
    }
    return received(n);
}

MLink::Read MLink::received(ssize_t n) {
    if (n > 0) return Read::Got;
    if (n == 0) {
        peer_closed = true;
        return Read::Closed;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Read::WouldBlock;
    if (errno == ECONNRESET) {
        peer_closed = true;
        return Read::Closed;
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
        switch (read_chunk()) {
            case Read::Got: deliver_messages(); break;
            case Read::WouldBlock:
                if (!wait(fd.get(), POLLIN)) return false;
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
    pollfd writable{fd.get(), POLLOUT, 0};
    if (::poll(&writable, 1, 0) == 0) return true;
    return ensure_connected();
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
    // Sending may itself read ahead what the peer has sent.
    if (!ensure_connected() || !flush_out()) return false;
    return receive_until([this, before] { return rx.size() - rd > before; });
}

bool MLink::send_pending() {
    while (sent < frame_end) {
        ssize_t n = ::send(fd.get(), out + sent, frame_end - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (!wait(fd.get(), POLLOUT)) return false;
        } else {
            return fail(MLEDEAD, send_error("sending on the link"));
        }
    }
    buffer_base += frame_end - kFrameHeaderSize;
    frame_end = sent = 0;
    out_len = packet_start = kFrameHeaderSize;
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
    std::size_t done = 0;
    while (done < sizeof frame) {
        ssize_t n = ::send(fd.get(), frame + done, sizeof frame - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!wait(fd.get(), POLLOUT)) {
                // Part of a frame is on the wire: the stream cannot go on.
                if (done) fail(MLEDEAD, "a message was cut off while being sent");
                return false;
            }
        } else {
            return fail(MLEDEAD, send_error("sending a message on the link"));
        }
    }
    return true;
}
