#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sas/format_error.h"
#include "source.h"

namespace sas::detail {
namespace {

class FileSource final : public Source {
  public:
    FileSource(int fd, std::uint64_t size, std::string displayName)
        : fd_(fd), size_(size), displayName_(std::move(displayName)) {}
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::uint64_t Size() const override { return size_; }

    void Read(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t got = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                throw FormatError(displayName_ + ": cannot read " + std::to_string(out.size()) + " bytes at offset " +
                                  std::to_string(offset) + " (" +
                                  (got < 0 ? std::strerror(errno) : "the file is shorter") + ")");
            }
            done += static_cast<std::size_t>(got);
        }
    }

  private:
    int fd_;
    std::uint64_t size_;
    std::string displayName_;
};

}  // namespace

std::unique_ptr<Source> OpenFileSource(const std::string& hostPath, const std::string& displayName) {
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        throw FormatError(displayName + ": cannot open the file (" + std::strerror(errno) + ")");
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw FormatError(displayName + ": not a regular file");
    }
    return std::make_unique<FileSource>(fd, static_cast<std::uint64_t>(info.st_size), displayName);
}

}  // namespace sas::detail
