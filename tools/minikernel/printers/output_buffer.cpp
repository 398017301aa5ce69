#include "printers/output_buffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace minikernel {
namespace {

bool IsRegularFile(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

bool IsAppending(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_APPEND) != 0;
}

}  // namespace

OutputBuffer::OutputBuffer(int fd, std::size_t capacity)
    : fd_(fd),
      capacity_(capacity),
      buffer_(std::make_unique_for_overwrite<char[]>(capacity)),
      regularFile_(IsRegularFile(fd)),
      appending_(regularFile_ && IsAppending(fd)) {
    room_ = buffer_.get();
    roomEnd_ = buffer_.get() + capacity_;
}

OutputBuffer::~OutputBuffer() {
    Flush();
}

void OutputBuffer::Put(std::string_view text) {
    Flush();
    if (text.size() >= capacity_) {
        flushed_ += text.size();
        WriteOut(text.data(), text.size());
        return;
    }
    std::memcpy(room_, text.data(), text.size());
    room_ += text.size();
}

void OutputBuffer::Flush() {
    if (Used() == 0) {
        return;
    }
    flushed_ += Used();
    WriteOut(buffer_.get(), Used());
    room_ = buffer_.get();
}

bool OutputBuffer::RewindTo(Mark mark) {
    if (mark < flushed_ || mark > Here()) {
        return false;
    }
    room_ = buffer_.get() + (mark - flushed_);
    return true;
}

std::optional<std::uint64_t> OutputBuffer::FileOffset() const {
    if (!regularFile_) {
        return std::nullopt;
    }
    // Appended output lands at the end, wherever the offset stands.
    struct stat status {};
    off_t at = -1;
    if (appending_) {
        at = fstat(fd_, &status) == 0 ? status.st_size : -1;
    } else {
        at = lseek(fd_, 0, SEEK_CUR);
    }
    if (at < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(at) + Used();
}

bool OutputBuffer::CutFileTo(std::uint64_t offset) {
    const auto at = static_cast<off_t>(offset);
    if (ftruncate(fd_, at) != 0 || (!appending_ && lseek(fd_, at, SEEK_SET) != at)) {
        return false;
    }
    flushed_ += Used();
    room_ = buffer_.get();
    return true;
}

void OutputBuffer::WriteOut(const char* data, std::size_t size) {
    while (sound_ && size > 0) {
        const ssize_t written = ::write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            sound_ = false;
            return;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

}  // namespace minikernel
