#include "socket_io.h"

#include <winsock2.h>

#include "winsock_text.h"

namespace ml {
namespace {

SOCKET native(SocketHandle socket) {
    return static_cast<SOCKET>(socket);
}

int clamp_length(std::size_t n) {
    constexpr std::size_t most = 1 << 30;
    return static_cast<int>(n < most ? n : most);
}

IoResult failed_io() {
    switch (WSAGetLastError()) {
        case WSAEWOULDBLOCK:
        case WSAEINTR: return {IoOutcome::WouldBlock};
        case WSAECONNRESET:
        case WSAECONNABORTED:
        case WSAESHUTDOWN: return {IoOutcome::PeerGone};
        default: return {IoOutcome::Failed};
    }
}

}  // namespace

void close_socket(SocketHandle socket) {
    ::closesocket(native(socket));
}

IoResult send_some(SocketHandle socket, const void* bytes, std::size_t n) {
    const int sent = ::send(native(socket), static_cast<const char*>(bytes), clamp_length(n), 0);
    if (sent > 0) return {IoOutcome::Moved, static_cast<std::size_t>(sent)};
    return failed_io();
}

IoResult receive_some(SocketHandle socket, void* bytes, std::size_t n) {
    const int got = ::recv(native(socket), static_cast<char*>(bytes), clamp_length(n), 0);
    if (got > 0) return {IoOutcome::Moved, static_cast<std::size_t>(got)};
    if (got == 0) return {IoOutcome::PeerGone};
    return failed_io();
}

IoResult receive_some_into_two(SocketHandle socket, void* first, std::size_t first_n, void* second,
                               std::size_t second_n) {
    WSABUF parts[2] = {{static_cast<ULONG>(clamp_length(first_n)), static_cast<char*>(first)},
                       {static_cast<ULONG>(clamp_length(second_n)), static_cast<char*>(second)}};
    DWORD got = 0, flags = 0;
    if (::WSARecv(native(socket), parts, 2, &got, &flags, nullptr, nullptr) == SOCKET_ERROR) return failed_io();
    if (got == 0) return {IoOutcome::PeerGone};
    return {IoOutcome::Moved, static_cast<std::size_t>(got)};
}

std::string socket_error_text() {
    return winsock_error_text(WSAGetLastError());
}

int wait_sockets(SocketWait* waits, int count, int timeout_ms) {
    WSAPOLLFD fds[kMostSocketWaits];
    const int n = count < kMostSocketWaits ? count : kMostSocketWaits;
    for (int i = 0; i < n; ++i) {
        // WSAPoll refuses flags it does not take for input, POLLPRI among them.
        const short events = static_cast<short>(((waits[i].wanted & kReadable) ? POLLRDNORM : 0) |
                                                ((waits[i].wanted & kWritable) ? POLLWRNORM : 0));
        fds[i] = {native(waits[i].socket), events, 0};
    }
    const int woke = ::WSAPoll(fds, static_cast<ULONG>(n), timeout_ms);
    if (woke == SOCKET_ERROR) return WSAGetLastError() == WSAEINTR ? 0 : -1;
    for (int i = 0; i < n; ++i) {
        const short r = fds[i].revents;
        waits[i].woken = static_cast<short>(((r & POLLRDNORM) ? kReadable : 0) | ((r & POLLWRNORM) ? kWritable : 0) |
                                            ((r & POLLHUP) ? kHungUp : 0) | ((r & (POLLERR | POLLNVAL)) ? kBroken : 0));
    }
    return woke;
}

void shutdown_socket(SocketHandle socket) {
    ::shutdown(native(socket), SD_BOTH);
}

}  // namespace ml
