#pragma once

#include <utility>

#include "socket_handle.h"

namespace ml {

// Owns one socket.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(SocketHandle fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, kNoSocket)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(std::exchange(other.fd_, kNoSocket));
        return *this;
    }
    ~UniqueFd() { reset(); }
    SocketHandle get() const { return fd_; }
    explicit operator bool() const { return fd_ != kNoSocket; }
    void reset(SocketHandle fd = kNoSocket) {
        if (fd_ != kNoSocket) close_socket(fd_);
        fd_ = fd;
    }

  private:
    SocketHandle fd_ = kNoSocket;
};

}  // namespace ml
