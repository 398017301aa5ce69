/*
 * Wraps the POSIX socket calls so that callers see outcomes instead of errno values. Each transfer
 * makes a single call and may move fewer bytes than asked; callers loop, and on WouldBlock they
 * wait with wait_sockets before trying again.
 */
#include "socket_io.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ml {
namespace {

int fd_of(SocketHandle socket) {
    return static_cast<int>(socket);
}

// Reads errno, so it must come straight after the call that failed. An interrupted call counts as
// WouldBlock: the caller simply tries again.
IoResult failed_io() {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {IoOutcome::WouldBlock};
    if (errno == EPIPE || errno == ECONNRESET) return {IoOutcome::PeerGone};
    return {IoOutcome::Failed};
}

}  // namespace

void close_socket(SocketHandle socket) {
    ::close(fd_of(socket));
}

IoResult send_some(SocketHandle socket, const void* bytes, std::size_t n) {
    // MSG_NOSIGNAL turns a write to a closed peer into EPIPE, which becomes PeerGone, instead of a
    // SIGPIPE that would by default end the process.
    const ssize_t sent = ::send(fd_of(socket), bytes, n, MSG_NOSIGNAL);
    if (sent > 0) return {IoOutcome::Moved, static_cast<std::size_t>(sent)};
    return failed_io();
}

IoResult receive_some(SocketHandle socket, void* bytes, std::size_t n) {
    const ssize_t got = ::recv(fd_of(socket), bytes, n, 0);
    if (got > 0) return {IoOutcome::Moved, static_cast<std::size_t>(got)};
    // Zero bytes mean that the peer closed its sending side. This holds only for n above 0, as a
    // request for no bytes also gives zero.
    if (got == 0) return {IoOutcome::PeerGone};
    return failed_io();
}

IoResult receive_some_into_two(SocketHandle socket, void* first, std::size_t first_n, void* second,
                               std::size_t second_n) {
    // One call fills first and then second: with first_n = 100 and 130 bytes received, 30 of them
    // are in second. The count returned is the sum.
    iovec parts[2] = {{first, first_n}, {second, second_n}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = 2;
    const ssize_t got = ::recvmsg(fd_of(socket), &message, 0);
    if (got > 0) return {IoOutcome::Moved, static_cast<std::size_t>(got)};
    if (got == 0) return {IoOutcome::PeerGone};
    return failed_io();
}

std::string socket_error_text() {
    return std::strerror(errno);
}

// Returns how many sockets woke, 0 on a timeout and -1 on failure. Entries past kMostSocketWaits
// are not polled and keep their old woken.
int wait_sockets(SocketWait* waits, int count, int timeout_ms) {
    pollfd fds[kMostSocketWaits];
    const int n = count < kMostSocketWaits ? count : kMostSocketWaits;
    for (int i = 0; i < n; ++i) {
        const short events = static_cast<short>(((waits[i].wanted & kReadable) ? POLLIN : 0) |
                                                ((waits[i].wanted & kWritable) ? POLLOUT : 0));
        fds[i] = {fd_of(waits[i].socket), events, 0};
    }
    const int woke = ::poll(fds, static_cast<nfds_t>(n), timeout_ms);
    // A signal looks like a timeout to the caller, and the woken fields are left as they were.
    if (woke < 0) return errno == EINTR ? 0 : -1;
    for (int i = 0; i < n; ++i) {
        // poll reports hang-ups and errors even when they were not asked for, so woken can hold
        // more than wanted.
        const short r = fds[i].revents;
        waits[i].woken = static_cast<short>(((r & POLLIN) ? kReadable : 0) | ((r & POLLOUT) ? kWritable : 0) |
                                            ((r & POLLHUP) ? kHungUp : 0) | ((r & (POLLERR | POLLNVAL)) ? kBroken : 0));
    }
    return woke;
}

// Ends both directions but keeps the descriptor, which close_socket must still release.
void shutdown_socket(SocketHandle socket) {
    ::shutdown(fd_of(socket), SHUT_RDWR);
}

}  // namespace ml
