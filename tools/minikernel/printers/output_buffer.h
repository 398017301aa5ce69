// A buffered writer on a file descriptor: one write(2) per 64 KiB of output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "printers/text_writer.h"

namespace minikernel {

class OutputBuffer final : public TextWriter {
  public:
    explicit OutputBuffer(int fd, std::size_t capacity = 64 * 1024);
    ~OutputBuffer() override;
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void Flush();

    // A point in the output: how many bytes were written before it.
    using Mark = std::uint64_t;
    Mark Here() const { return flushed_ + Used(); }
    // Drops what was written after mark; false when part of it is already out.
    bool RewindTo(Mark mark);

    // Where in the file the next byte will land, when the output is a regular
    // file (whose end can be cut off); nullopt for a pipe, a terminal or a device.
    std::optional<std::uint64_t> FileOffset() const;
    // Drops what is buffered and cuts the file back to offset, which FileOffset gave.
    bool CutFileTo(std::uint64_t offset);

    // A write has failed: some of the output did not reach the descriptor.
    bool WriteFailed() const { return !sound_; }

  private:
    // What does not fit in the room left.
    void Put(std::string_view text) override;
    std::size_t Used() const { return static_cast<std::size_t>(room_ - buffer_.get()); }
    void WriteOut(const char* data, std::size_t size);

    int fd_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    std::uint64_t flushed_ = 0;
    bool regularFile_;
    bool appending_;
    // Cleared by a failed write (a closed pipe, a full disk); later output is dropped.
    bool sound_ = true;
};

}  // namespace minikernel
