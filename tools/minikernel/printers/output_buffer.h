// A buffered writer on a file descriptor: one write(2) per 256 KiB of output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "printers/text_writer.h"

namespace minikernel {

class OutputBuffer final : public TextWriter {
  public:
    explicit OutputBuffer(int fd, std::size_t capacity = 256 * 1024);
    ~OutputBuffer() override;
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void Flush();
    // The errno of the first write that failed (a closed pipe, a full disk), 0
    // while every write went out. Output after it is dropped.
    int WriteError() const { return writeError_; }

    // A point in the output: how many of our bytes stand before it.
    using Mark = std::uint64_t;
    Mark Here() const { return flushed_ + Used(); }
    // Drops what was written after mark; false when part of it is already out.
    bool RewindTo(Mark mark);
    // Drops what was written after mark from a regular file, which is cut back
    // there; false where that could take others' output with it: anything but
    // a regular file, a file opened for appending, or one that someone else
    // has written to through our file offset.
    bool CutFileBackTo(Mark mark);

  private:
    // What does not fit in the room left.
    void Put(std::string_view text) override;
    std::size_t Used() const { return static_cast<std::size_t>(room_ - buffer_.get()); }
    // Empties the buffer, its room ending where the file's next block starts.
    void EmptyRoom();
    void WriteOut(const char* data, std::size_t size);
    // The bytes of [data, data + size) that went out before a failure.
    std::size_t WriteAll(const char* data, std::size_t size);

    int fd_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    // What of ours is out, in the bytes as they were written to the buffer.
    std::uint64_t flushed_ = 0;
    // The file offset before our first byte, where the output can be cut back.
    std::optional<std::uint64_t> fileStart_;
    // Control characters are shown escaped, so that data cannot drive the terminal.
    bool terminal_;
    int writeError_ = 0;
};

}  // namespace minikernel
