// Moving bytes on a connected socket and waiting on sockets: the platform's
// calls (poll, send, recv; WSAPoll and Winsock's) behind one face.
#pragma once

#include <cstddef>
#include <string>

#include "socket_handle.h"

namespace ml {

enum class IoOutcome { Moved, WouldBlock, PeerGone, Failed };

struct IoResult {
    IoOutcome outcome;
    std::size_t bytes = 0;  // for Moved
};

// Without waiting and without a signal for a closed peer. PeerGone: the peer
// closed or reset the connection; Failed: socket_error_text() says why.
IoResult send_some(SocketHandle socket, const void* bytes, std::size_t n);
IoResult receive_some(SocketHandle socket, void* bytes, std::size_t n);
// The same into two buffers, the second once the first is full: the rest of a data frame
// and the header of the next in one call.
IoResult receive_some_into_two(SocketHandle socket, void* first, std::size_t first_n, void* second,
                               std::size_t second_n);

// The last failed socket call's reason, in words.
std::string socket_error_text();

// What a wait asks for and what woke it.
enum SocketEvent : short { kReadable = 1, kWritable = 2, kHungUp = 4, kBroken = 8 };

struct SocketWait {
    SocketHandle socket;
    short wanted;
    short woken;
};

// The most sockets one wait watches.
inline constexpr int kMostSocketWaits = 32;

// Waits at most timeout_ms for any of `count` (at most kMostSocketWaits) sockets:
// how many woke, 0 when none did (or a signal cut the wait short), -1 on failure.
int wait_sockets(SocketWait* waits, int count, int timeout_ms);

// Ends both directions at once, so the peer sees the close even while the
// socket is still held.
void shutdown_socket(SocketHandle socket);

}  // namespace ml
