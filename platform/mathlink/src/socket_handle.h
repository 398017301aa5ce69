// A socket as the platform names it, without the platform's headers.
#pragma once

#include <cstdint>

namespace ml {

// A file descriptor on Linux; a SOCKET, as wide as a pointer, on Windows.
using SocketHandle = std::intptr_t;
inline constexpr SocketHandle kNoSocket = -1;

void close_socket(SocketHandle socket);

}  // namespace ml
