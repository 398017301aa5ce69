// Links over Winsock: TCP only. Wine has no AF_UNIX, so local-socket links
// are refused with a word on what to use instead.
#include "transport.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include "mathlink.h"
#include "winsock_text.h"

namespace ml {
namespace {

std::string os_error(const std::string& what) {
    return what + ": " + winsock_error_text(WSAGetLastError());
}

bool start_winsock(long code, TransportError& error) {
    if (winsock_started()) return true;
    error = {code, os_error("starting Winsock")};
    return false;
}

// Non-blocking, and not inherited by programs this one starts.
UniqueFd open_socket(const addrinfo& ai) {
    SOCKET s = ::WSASocketW(ai.ai_family, ai.ai_socktype, ai.ai_protocol, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) return UniqueFd();
    u_long nonBlocking = 1;
    if (::ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
        ::closesocket(s);
        return UniqueFd();
    }
    return UniqueFd(static_cast<SocketHandle>(s));
}

SOCKET native(const UniqueFd& fd) {
    return static_cast<SOCKET>(fd.get());
}

bool resolve(const std::string& host, const std::string& port, bool passive, addrinfo*& result, TransportError& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = passive ? AI_PASSIVE : 0;
    const int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &result);
    if (rc != 0) {
        error = {MLEBADHOST, "host \"" + host + "\": " + winsock_error_text(rc)};
        return false;
    }
    return true;
}

bool refuse_local(const std::string& path, long code, TransportError& error) {
    error = {code,
             "LocalSocket link \"" + path + "\": this system has no local sockets (AF_UNIX); use -linkprotocol TCPIP"};
    return false;
}

}  // namespace

bool listen_local(const std::string& path, Listener&, TransportError& error) {
    return refuse_local(path, MLEPROTOCOL, error);
}

bool connect_local(const std::string& path, UniqueFd&, TransportError& error) {
    return refuse_local(path, MLEPROTOCOL, error);
}

bool listen_tcp(const std::string& name, Listener& out, TransportError& error) {
    std::string port, host;
    if (!split_tcp_name(name.empty() ? "0" : name, port, host, error)) return false;
    if (!start_winsock(MLEBADNAME, error)) return false;
    addrinfo* info = nullptr;
    if (!resolve(host, port, true, info, error)) return false;
    UniqueFd fd;
    for (addrinfo* ai = info; ai; ai = ai->ai_next) {
        UniqueFd s = open_socket(*ai);
        if (!s) continue;
        // Exclusive: on Windows SO_REUSEADDR would let another program take the port too.
        BOOL one = TRUE;
        ::setsockopt(native(s), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one), sizeof one);
        if (::bind(native(s), ai->ai_addr, static_cast<int>(ai->ai_addrlen)) == 0 &&
            ::listen(native(s), kListenBacklog) == 0) {
            fd = std::move(s);
            break;
        }
        error = {WSAGetLastError() == WSAEADDRINUSE ? MLENAMETAKEN : MLEBADNAME,
                 os_error("listening on TCP port " + port + " of " + host)};
    }
    ::freeaddrinfo(info);
    if (!fd) return false;
    sockaddr_storage bound{};
    int len = sizeof bound;
    ::getsockname(native(fd), reinterpret_cast<sockaddr*>(&bound), &len);
    const unsigned actual = bound.ss_family == AF_INET6
                                ? ntohs(reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port)
                                : ntohs(reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
    const bool host_named = name.find('@') != std::string::npos;
    out.fd = std::move(fd);
    out.name = std::to_string(actual) + (host_named ? "@" + host : "");
    return true;
}

bool connect_tcp(const std::string& name, UniqueFd& out, TransportError& error) {
    std::string port, host;
    if (!split_tcp_name(name, port, host, error)) return false;
    if (!start_winsock(MLECONNECT, error)) return false;
    addrinfo* info = nullptr;
    if (!resolve(host, port, false, info, error)) return false;
    bool ok = false;
    for (addrinfo* ai = info; ai && !ok; ai = ai->ai_next) {
        UniqueFd fd = open_socket(*ai);
        if (!fd) continue;
        BOOL one = TRUE;
        ::setsockopt(native(fd), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
        if (::connect(native(fd), ai->ai_addr, static_cast<int>(ai->ai_addrlen)) == 0 ||
            WSAGetLastError() == WSAEWOULDBLOCK) {
            out = std::move(fd);
            ok = true;
        } else {
            error = {MLECONNECT, os_error("connecting to link \"" + name + "\"")};
        }
    }
    ::freeaddrinfo(info);
    return ok;
}

bool finish_connect(SocketHandle socket, const std::string& name, TransportError& error) {
    int err = 0;
    int len = sizeof err;
    if (::getsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) != 0)
        err = WSAGetLastError();
    if (err == 0) return true;
    error = {MLECONNECT, "connecting to link \"" + name + "\": " + winsock_error_text(err)};
    return false;
}

SocketHandle accept_peer(SocketHandle listen_socket, TransportError& error) {
    SOCKET peer = ::accept(static_cast<SOCKET>(listen_socket), nullptr, nullptr);
    if (peer != INVALID_SOCKET) {
        // An accepted socket takes the listener's blocking mode; set it anyway, and no delay.
        u_long nonBlocking = 1;
        ::ioctlsocket(peer, FIONBIO, &nonBlocking);
        BOOL one = TRUE;
        ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
        return static_cast<SocketHandle>(peer);
    }
    const int code = WSAGetLastError();
    if (code != WSAEWOULDBLOCK && code != WSAEINTR && code != WSAECONNRESET)
        error = {MLEACCEPT, "accepting the link's peer: " + winsock_error_text(code)};
    return kNoSocket;
}

void remove_local_names(const std::string&, const std::string&) {}

}  // namespace ml
