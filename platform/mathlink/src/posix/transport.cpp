/*
 * Opens the stream sockets of a link, as listener or connector, over a Unix socket path or TCP.
 * The sockets are non-blocking and close-on-exec, so a connect function may return while the
 * connection is still being made; finish_connect then gives its outcome. A listener's peers come
 * from accept_peer, which returns at once whether or not one is there. A local listener also
 * records the names it made on disk, for remove_local_names to delete when they have served.
 */
#include "transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "mathlink.h"

namespace ml {
namespace {

// Must run before anything else can change errno.
std::string os_error(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

bool fill_unix_address(const std::string& path, sockaddr_un& addr, TransportError& error) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // The closing zero must fit too: with the 108 bytes that Linux gives sun_path, a path of 107
    // is the longest taken.
    if (path.size() >= sizeof addr.sun_path) {
        error = {MLEBADNAME,
                 "socket path \"" + path + "\" is longer than " + std::to_string(sizeof addr.sun_path - 1) + " bytes"};
        return false;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// On success the caller owns the list and must release it with freeaddrinfo. AF_UNSPEC allows IPv4
// and IPv6 addresses alike.
bool resolve(const std::string& host, const std::string& port, bool passive, addrinfo*& result, TransportError& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = passive ? AI_PASSIVE : 0;
    int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &result);
    if (rc != 0) {
        error = {MLEBADHOST, "host \"" + host + "\": " + gai_strerror(rc)};
        return false;
    }
    return true;
}

// Room for a few of our frames in flight (the default, 208 KiB, holds less than one):
// a frame goes out in one send, not in parts with waits between them.
void widen_send_buffer(int fd) {
    const int bytes = 1 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

bool start_connect(int fd, const sockaddr* addr, socklen_t len, const std::string& name, TransportError& error) {
    // EINPROGRESS is no failure on a non-blocking socket: the connection goes on, and
    // finish_connect reads how it ended.
    if (::connect(fd, addr, len) == 0 || errno == EINPROGRESS || errno == EAGAIN) return true;
    error = {MLECONNECT, os_error("connecting to link \"" + name + "\"")};
    return false;
}

}  // namespace

bool listen_local(const std::string& path, Listener& out, TransportError& error) {
    std::string socket_path = path;
    // Without a path the socket goes into a new directory that only this user can enter. mkdtemp
    // writes the name it chose over the X's in templ, so templ is the real path afterwards.
    if (socket_path.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/mlink-XXXXXX";
        if (!mkdtemp(templ.data())) {
            error = {MLEBADNAME, os_error("creating a private directory for the link socket")};
            return false;
        }
        // Recorded at once, because the failure branches below remove the directory through it.
        out.private_dir = templ;
        socket_path = templ + "/link";
    }
    sockaddr_un addr;
    if (!fill_unix_address(socket_path, addr, error)) {
        remove_local_names("", out.private_dir);
        return false;
    }
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) {
        error = {MLEBADNAME, os_error("creating a local socket")};
        remove_local_names("", out.private_dir);
        return false;
    }
    // The socket is made 0600 as it is created, not after: no stranger may connect in between.
    const mode_t umask_before = ::umask(0177);
    const int bound = ::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::umask(umask_before);
    if (bound != 0) {
        long code = errno == EADDRINUSE ? MLENAMETAKEN : MLEBADNAME;
        error = {code, os_error("binding the local socket \"" + socket_path + "\"")};
        // Only the directory is removed: bind did not create the socket file, and with EADDRINUSE
        // the one there belongs to someone else.
        remove_local_names("", out.private_dir);
        return false;
    }
    if (::listen(fd.get(), kListenBacklog) != 0) {
        error = {MLEBADNAME, os_error("listening on \"" + socket_path + "\"")};
        // From here on bind has created the socket file, so it must go as well, or the directory
        // could not be removed.
        remove_local_names(socket_path, out.private_dir);
        return false;
    }
    out.fd = std::move(fd);
    out.name = socket_path;
    out.socket_path = socket_path;
    return true;
}

bool listen_tcp(const std::string& name, Listener& out, TransportError& error) {
    std::string port, host;
    // An empty name becomes port 0, which lets the system pick a free port; getsockname finds out
    // which below.
    if (!split_tcp_name(name.empty() ? "0" : name, port, host, error)) return false;
    addrinfo* info = nullptr;
    if (!resolve(host, port, true, info, error)) return false;
    UniqueFd fd;
    // The first address that can be bound and listened on wins. An earlier one that failed may
    // have filled error by then, so callers must go by the result and not by error.
    for (addrinfo* ai = info; ai; ai = ai->ai_next) {
        UniqueFd s(::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!s) continue;
        int one = 1;
        ::setsockopt(s.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(s.get(), ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(s.get(), kListenBacklog) == 0) {
            fd = std::move(s);
            break;
        }
        error = {errno == EADDRINUSE ? MLENAMETAKEN : MLEBADNAME,
                 os_error("listening on TCP port " + port + " of " + host)};
    }
    freeaddrinfo(info);
    if (!fd) return false;
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&bound), &len);
    // The port sits at a different place in each family's address and is in network byte order:
    // the bytes 1F 90 are port 8080.
    unsigned actual = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                                  : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    bool host_named = name.find('@') != std::string::npos;
    out.fd = std::move(fd);
    // The name tells the real port, never 0: if the system picked 40123, "0" becomes "40123" and
    // "0@localhost" becomes "40123@localhost".
    out.name = std::to_string(actual) + (host_named ? "@" + host : "");
    return true;
}

// True means only that the connection has been started. The socket is handed to out on success
// alone; on failure it closes with fd.
bool connect_local(const std::string& path, UniqueFd& out, TransportError& error) {
    sockaddr_un addr;
    if (!fill_unix_address(path, addr, error)) return false;
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) {
        error = {MLECONNECT, os_error("creating a local socket")};
        return false;
    }
    widen_send_buffer(fd.get());
    if (!start_connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr, path, error)) return false;
    out = std::move(fd);
    return true;
}

bool connect_tcp(const std::string& name, UniqueFd& out, TransportError& error) {
    std::string port, host;
    if (!split_tcp_name(name, port, host, error)) return false;
    addrinfo* info = nullptr;
    if (!resolve(host, port, false, info, error)) return false;
    bool ok = false;
    // Only a failure at once moves on to the next address. A connection under way ends the search,
    // though finish_connect may still find that it failed.
    for (addrinfo* ai = info; ai && !ok; ai = ai->ai_next) {
        UniqueFd fd(::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!fd) continue;
        // Without TCP_NODELAY a small write could be held back until earlier data is acknowledged.
        int one = 1;
        ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (start_connect(fd.get(), ai->ai_addr, ai->ai_addrlen, name, error)) {
            out = std::move(fd);
            ok = true;
        }
    }
    freeaddrinfo(info);
    return ok;
}

// Meant for when the socket has woken from its connect: SO_ERROR is also zero while the attempt is
// still under way. Reading it clears it, so a failure is reported once.
bool finish_connect(SocketHandle socket, const std::string& name, TransportError& error) {
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    if (err == 0) return true;
    // os_error takes its text from errno, so the socket's own error is put there first.
    errno = err;
    error = {MLECONNECT, os_error("connecting to link \"" + name + "\"")};
    return false;
}

// kNoSocket stands both for nobody waiting and for a failure; only error tells them apart. It is
// not cleared here, so the caller must pass one that holds no old error.
SocketHandle accept_peer(SocketHandle listen_socket, TransportError& error) {
    int fd = ::accept4(static_cast<int>(listen_socket), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // fails harmlessly on Unix sockets
        widen_send_buffer(fd);
        return fd;
    }
    // ECONNABORTED means that a peer left before it was accepted, which says nothing about the
    // listener; like an interrupted call, it is left for the next try.
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
        error = {MLEACCEPT, os_error("accepting the link's peer")};
    return kNoSocket;
}

// The socket file goes first, since rmdir removes only an empty directory. Empty strings are
// skipped and failures are ignored, so names already gone do no harm.
void remove_local_names(const std::string& socket_path, const std::string& private_dir) {
    if (!socket_path.empty()) ::unlink(socket_path.c_str());
    if (!private_dir.empty()) ::rmdir(private_dir.c_str());
}

}  // namespace ml
