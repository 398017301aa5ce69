// Sockets for a link: local (Unix domain) sockets and TCP, all non-blocking.
// Windows has TCP only (posix/ and windows/ hold the two forms).
#pragma once

#include <string>

#include "unique_fd.h"

namespace ml {

struct TransportError {
    long code = 0;
    std::string text;
};

// Connections a listening socket queues: room for the right peer beside strangers
// that a listener with a secret has yet to drop.
inline constexpr int kListenBacklog = 16;

// A listening socket and the name a peer connects to.
struct Listener {
    UniqueFd fd;
    std::string name;         // socket path, or "port" / "port@host"
    std::string socket_path;  // local sockets: the file to remove at close
    std::string private_dir;  // local sockets: the directory made for it, if any
};

// Listens on `path`, or, when it is empty, in a new private directory (0700), the
// socket itself 0600.
bool listen_local(const std::string& path, Listener& out, TransportError& error);
// `name` is "port" or "port@host"; empty picks a free port on loopback.
bool listen_tcp(const std::string& name, Listener& out, TransportError& error);

// Starts connecting; the connection is complete once the socket is writable and
// finish_connect says so.
bool connect_local(const std::string& path, UniqueFd& out, TransportError& error);
bool connect_tcp(const std::string& name, UniqueFd& out, TransportError& error);
// After a connect became writable: true when it is now connected.
bool finish_connect(SocketHandle socket, const std::string& name, TransportError& error);

// Accepts one waiting peer; kNoSocket when none is waiting yet (error.code stays 0) or on error.
SocketHandle accept_peer(SocketHandle listen_socket, TransportError& error);

// Removes the socket file and the private directory of a listener.
void remove_local_names(const std::string& socket_path, const std::string& private_dir);

// "port" or "port@host" into its parts; the host defaults to loopback.
bool split_tcp_name(const std::string& name, std::string& port, std::string& host, TransportError& error);

}  // namespace ml
