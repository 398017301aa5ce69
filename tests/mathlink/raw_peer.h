// A peer that writes raw bytes to a listening link, for tests of bad input and of
// strangers that connect to a link they were given no secret for.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

struct RawPeer {
    int fd = -1;
    // Over a local socket at `path`.
    explicit RawPeer(const std::string& path) {
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) close();
    }
    // Over TCP to `port` on loopback.
    struct Tcp {};
    RawPeer(Tcp, unsigned port) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) close();
    }
    ~RawPeer() { close(); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    bool write(const std::string& bytes) const {
        return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // What arrives until the link closes it, or until `seconds` pass; `closed` says which.
    std::string read_until_closed(int seconds, bool& closed) const {
        std::string got;
        closed = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) != 1) continue;
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                closed = true;
                break;
            }
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    static std::string hello() { return std::string("VLNK\1\0\0\0", 8); }
    // The greeting of a side that would prove the link's secret, with its nonce.
    static std::string proving_hello(char nonce_byte = 'n') {
        return std::string("VLNK\1\0\1\0", 8) + std::string(32, nonce_byte);
    }
    static std::string u32(unsigned v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
    static std::string data_frame(const std::string& payload) {
        return "D" + u32(static_cast<unsigned>(payload.size())) + payload;
    }
};
