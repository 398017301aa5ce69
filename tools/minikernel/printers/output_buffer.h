// A buffered writer on a file descriptor: one write(2) per 64 KiB of output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "printers/text_writer.h"

namespace minikernel {

class OutputBuffer final : public TextWriter {
  public:
    explicit OutputBuffer(int fd, std::size_t capacity = 64 * 1024);
    ~OutputBuffer() override;
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void Flush();

    // A point in the output that can be gone back to while nothing after it
    // has been flushed.
    struct Mark {
        uint64_t flushes;
        std::size_t size;
    };
    Mark Here() const { return {flushes_, Used()}; }
    // Drops what was written after mark; false when part of it is already out.
    bool RewindTo(Mark mark);
    // Whether anything was written after mark.
    bool WrittenSince(Mark mark) const { return flushes_ != mark.flushes || Used() != mark.size; }

  private:
    // What does not fit in the room left.
    void Put(std::string_view text) override;
    std::size_t Used() const { return static_cast<std::size_t>(room_ - buffer_.get()); }
    void WriteOut(const char* data, std::size_t size);

    int fd_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    uint64_t flushes_ = 0;
    // Cleared by a failed write (a closed pipe, a full disk); later output is dropped.
    bool sound_ = true;
};

}  // namespace minikernel
