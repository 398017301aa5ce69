#include "winsock_text.h"

#include <winsock2.h>

namespace ml {

std::string winsock_error_text(int code) {
    struct Named {
        int code;
        const char* text;
    };
    static constexpr Named known[] = {
        {WSAECONNREFUSED, "connection refused (WSAECONNREFUSED)"},
        {WSAECONNRESET, "connection reset by the peer (WSAECONNRESET)"},
        {WSAECONNABORTED, "connection aborted (WSAECONNABORTED)"},
        {WSAETIMEDOUT, "timed out (WSAETIMEDOUT)"},
        {WSAEADDRINUSE, "address in use (WSAEADDRINUSE)"},
        {WSAEADDRNOTAVAIL, "address not available (WSAEADDRNOTAVAIL)"},
        {WSAENETUNREACH, "network unreachable (WSAENETUNREACH)"},
        {WSAEHOSTUNREACH, "host unreachable (WSAEHOSTUNREACH)"},
        {WSAEAFNOSUPPORT, "address family not supported (WSAEAFNOSUPPORT)"},
        {WSAENOTSOCK, "not a socket (WSAENOTSOCK)"},
        {WSAEINVAL, "invalid argument (WSAEINVAL)"},
        {WSAENOBUFS, "no buffer space (WSAENOBUFS)"},
        {WSAEMFILE, "too many sockets (WSAEMFILE)"},
        {WSANOTINITIALISED, "Winsock is not started (WSANOTINITIALISED)"},
    };
    for (const Named& n : known) {
        if (n.code == code) return std::string(n.text) + ", " + std::to_string(code);
    }
    return "Winsock error " + std::to_string(code);
}

bool winsock_started() {
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

}  // namespace ml
