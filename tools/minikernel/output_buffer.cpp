#include "output_buffer.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace minikernel {

OutputBuffer::OutputBuffer(int fd, std::size_t capacity) : fd_(fd), capacity_(capacity)
{
    buffer_.reserve(capacity_);
}

OutputBuffer::~OutputBuffer()
{
    Flush();
}

void OutputBuffer::Write(std::string_view text)
{
    if (buffer_.size() + text.size() > capacity_) {
        Flush();
        if (text.size() >= capacity_) {
            ++flushes_;
            WriteOut(text.data(), text.size());
            return;
        }
    }
    buffer_.insert(buffer_.end(), text.begin(), text.end());
}

void OutputBuffer::Flush()
{
    if (buffer_.empty()) {
        return;
    }
    ++flushes_;
    WriteOut(buffer_.data(), buffer_.size());
    buffer_.clear();
}

bool OutputBuffer::RewindTo(Mark mark)
{
    if (mark.flushes != flushes_ || mark.size > buffer_.size()) {
        return false;
    }
    buffer_.resize(mark.size);
    return true;
}

void OutputBuffer::WriteOut(const char* data, std::size_t size)
{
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
