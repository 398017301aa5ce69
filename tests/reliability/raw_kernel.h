// The kernel's end of a link as raw bytes: a listening local socket that the
// program connects to, and the frames and tokens of the link protocol.
#pragma once

#include <cstdint>
#include <string>

namespace veldrin::testing {

class RawKernel {
  public:
    explicit RawKernel(const std::string& socketPath);
    ~RawKernel();
    RawKernel(const RawKernel&) = delete;
    RawKernel& operator=(const RawKernel&) = delete;

    bool Accept(int seconds);
    bool Send(const std::string& bytes) const;
    // Reads what has arrived, up to `limit` bytes, waiting at most `ms`.
    std::string Receive(std::size_t limit, int ms) const;
    void Close();

    static std::string Hello();
    static std::string U32(std::uint32_t value);
    static std::string Function(const std::string& head, std::uint32_t count);
    static std::string DataFrame(const std::string& tokens);
    // CallPacket[0, {"path"}] with its packet end, as one data frame.
    static std::string CallFrame(const std::string& path);

  private:
    std::string path_;
    int listenFd_ = -1;
    int fd_ = -1;
};

}  // namespace veldrin::testing
