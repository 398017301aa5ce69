#include "output_buffer.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace minikernel {

OutputBuffer::OutputBuffer(int fd, std::size_t capacity)
    : fd_(fd), capacity_(capacity), buffer_(std::make_unique_for_overwrite<char[]>(capacity))
{
}

OutputBuffer::~OutputBuffer()
{
    Flush();
}

void OutputBuffer::Write(std::string_view text)
{
    if (used_ + text.size() > capacity_) {
        Flush();
        if (text.size() >= capacity_) {
            ++flushes_;
            WriteOut(text.data(), text.size());
            return;
        }
    }
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
}

void OutputBuffer::Flush()
{
    if (used_ == 0) {
        return;
    }
    ++flushes_;
    WriteOut(buffer_.get(), used_);
    used_ = 0;
}

bool OutputBuffer::RewindTo(Mark mark)
{
    if (mark.flushes != flushes_ || mark.size > used_) {
        return false;
    }
    used_ = mark.size;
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
