/*
 * Plays the kernel's side of a link over a Unix domain socket. The constructor binds and listens,
 * so it must run before the program connects; Accept then takes a connection, which Send and
 * Receive use until Close. The static functions build the protocol's bytes on top of one another,
 * with U32 supplying the lengths and counts. A socket call that fails shows as false or as fewer
 * bytes, not as an exception.
 */
#include "raw_kernel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace veldrin::testing {
std::string RawKernel::U32(std::uint32_t v) {
    std::string s(4, '\0');
    // Lowest byte first on any host: 258 becomes 02 01 00 00.
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

std::string RawKernel::Function(const std::string& head, std::uint32_t count) {
    return "F" + U32(count) + U32(static_cast<std::uint32_t>(head.size())) + head;
}

RawKernel::RawKernel(const std::string& socketPath) : path_(socketPath) {
    ::unlink(socketPath.c_str());
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 1) != 0) {
        ::close(listenFd_);
        // With -1 here, Accept returns false at once and the destructor does not close the
        // descriptor twice.
        listenFd_ = -1;
    }
}

RawKernel::~RawKernel() {
    Close();
    if (listenFd_ >= 0) ::close(listenFd_);
    ::unlink(path_.c_str());
}

bool RawKernel::Accept(int seconds) {
    pollfd p{listenFd_, POLLIN, 0};
    if (listenFd_ < 0 || ::poll(&p, 1, seconds * 1000) != 1) return false;
    fd_ = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    return fd_ >= 0;
}

bool RawKernel::Send(const std::string& bytes) const {
    // MSG_NOSIGNAL turns a write to a closed link into a false result; otherwise SIGPIPE would end
    // the test.
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

std::string RawKernel::Receive(std::size_t limit, int ms) const {
    std::string got;
    // The time limit applies to each wait, so bytes that trickle in can keep this going for longer
    // than `ms`.
    while (got.size() < limit) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, ms) != 1) break;
        char buffer[65536];
        const ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, limit - got.size()), 0);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

void RawKernel::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::string RawKernel::Hello() {
    return std::string("VLNK\1\0\0\0", 8);
}

std::string RawKernel::DataFrame(const std::string& tokens) {
    return "D" + U32(static_cast<std::uint32_t>(tokens.size())) + tokens;
}

std::string RawKernel::CallFrame(const std::string& path) {
    return DataFrame(Function("CallPacket", 2) + "I" + U32(0) + Function("List", 1) + "S" +
                     U32(static_cast<std::uint32_t>(path.size())) + path + "E");
}

}  // namespace veldrin::testing
