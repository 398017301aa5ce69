// Winsock's errors in words, and its start-up.
#pragma once

#include <string>

namespace ml {

// "connection refused (WSAECONNREFUSED, 10061)"
std::string winsock_error_text(int code);

// WSAStartup, once per process; false when Winsock cannot be had.
bool winsock_started();

}  // namespace ml
