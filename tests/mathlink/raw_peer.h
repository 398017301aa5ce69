// A peer that writes raw bytes to a listening link, for tests of bad input.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

struct RawPeer {
    int fd = -1;
    explicit RawPeer(const std::string& path) {
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~RawPeer() { close(); }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    bool write(const std::string& bytes) const {
        return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    static std::string hello() { return std::string("VLNK\1\0\0\0", 8); }
    static std::string u32(unsigned v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
    static std::string data_frame(const std::string& payload) {
        return "D" + u32(static_cast<unsigned>(payload.size())) + payload;
    }
};
