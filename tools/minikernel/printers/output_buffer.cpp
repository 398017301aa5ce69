#include "printers/output_buffer.h"

#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace minikernel {

OutputBuffer::OutputBuffer(int fd, std::size_t capacity)
    : fd_(fd), capacity_(capacity), buffer_(std::make_unique_for_overwrite<char[]>(capacity)) {
    room_ = buffer_.get();
    roomEnd_ = buffer_.get() + capacity_;
}

OutputBuffer::~OutputBuffer() {
    Flush();
}

void OutputBuffer::Put(std::string_view text) {
    Flush();
    if (text.size() >= capacity_) {
        ++flushes_;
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
    ++flushes_;
    WriteOut(buffer_.get(), Used());
    room_ = buffer_.get();
}

bool OutputBuffer::RewindTo(Mark mark) {
    if (mark.flushes != flushes_ || mark.size > Used()) {
        return false;
    }
    room_ = buffer_.get() + mark.size;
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
