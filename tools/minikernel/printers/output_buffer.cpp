#include "printers/output_buffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

namespace minikernel {
namespace {

// Where our output starts in a file that only we write to while it runs, so
// that it can be cut back. Appended output lands after whatever others wrote
// meanwhile: it is never cut.
std::optional<std::uint64_t> CuttableFileStart(int fd) {
    struct stat status {};
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 || (flags & O_APPEND) != 0) {
        return std::nullopt;
    }
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(at);
}

// The bytes that can drive a terminal (clear it, retitle it, move its cursor).
// Line ends and tabs keep the lines of every form as they are.
constexpr auto driverBytes = [] {
    std::array<bool, 256> table{};
    for (int byte = 0; byte < 0x20; ++byte) {
        table[static_cast<std::size_t>(byte)] = byte != '\n' && byte != '\t';
    }
    table[0x7F] = true;
    return table;
}();

// The text with its driver bytes escaped as InputForm escapes them in strings: \r, \.1b.
std::string ShownOnTerminal(const char* data, std::size_t size) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(size);
    for (std::size_t at = 0; at < size; ++at) {
        const auto byte = static_cast<unsigned char>(data[at]);
        if (!driverBytes[byte]) {
            shown += data[at];
        } else if (byte == '\r') {
            shown += "\\r";
        } else {
            shown += {'\\', '.', hex[byte >> 4], hex[byte & 0xF]};
        }
    }
    return shown;
}

}  // namespace

OutputBuffer::OutputBuffer(int fd, std::size_t capacity)
    : fd_(fd),
      capacity_(capacity),
      buffer_(std::make_unique_for_overwrite<char[]>(capacity)),
      fileStart_(CuttableFileStart(fd)),
      terminal_(isatty(fd) != 0) {
    EmptyRoom();
}

OutputBuffer::~OutputBuffer() {
    Flush();
}

void OutputBuffer::Put(std::string_view text) {
    // A regular file's room is filled to its end before it goes out, so that the file
    // is written in whole blocks of the capacity, each at a multiple of it. Writes of
    // 65,527 bytes or so, at any offset, took the page cache 28 ms of system time for
    // the 85 MB of CSV of 1,000,000 rows of sasgen --bench data, whole 64 KiB blocks
    // 19 ms, whole 256 KiB blocks 13 ms: an aligned block takes large folios. Elsewhere
    // (a pipe, a terminal), and for a text of the capacity or more, each text goes out
    // whole, so that what a cut result leaves there ends between texts.
    if (fileStart_ && text.size() < capacity_) {
        for (;;) {
            const std::size_t fits = std::min(text.size(), static_cast<std::size_t>(roomEnd_ - room_));
            std::memcpy(room_, text.data(), fits);
            room_ += fits;
            text.remove_prefix(fits);
            if (text.empty()) {
                return;
            }
            Flush();
        }
    }
    Flush();
    if (text.size() >= capacity_) {
        WriteOut(text.data(), text.size());
        EmptyRoom();
        return;
    }
    std::memcpy(room_, text.data(), text.size());
    room_ += text.size();
}

void OutputBuffer::Flush() {
    if (Used() == 0) {
        return;
    }
    WriteOut(buffer_.get(), Used());
    EmptyRoom();
}

void OutputBuffer::EmptyRoom() {
    room_ = buffer_.get();
    // Up to the file's next multiple of the capacity, where a flush came before it.
    const std::uint64_t into = fileStart_ ? (*fileStart_ + flushed_) % capacity_ : 0;
    roomEnd_ = room_ + (capacity_ - into);
}

bool OutputBuffer::RewindTo(Mark mark) {
    if (mark < flushed_ || mark > Here()) {
        return false;
    }
    room_ = buffer_.get() + (mark - flushed_);
    return true;
}

bool OutputBuffer::CutFileBackTo(Mark mark) {
    if (!fileStart_ || mark > flushed_) {
        return false;
    }
    // The offset stands where our own writes alone moved it: nobody else wrote through it since we began.
    const off_t now = lseek(fd_, 0, SEEK_CUR);
    if (now < 0 || static_cast<std::uint64_t>(now) != *fileStart_ + flushed_) {
        return false;
    }
    const auto at = static_cast<off_t>(*fileStart_ + mark);
    if (ftruncate(fd_, at) != 0 || lseek(fd_, at, SEEK_SET) != at) {
        return false;
    }
    flushed_ = mark;
    EmptyRoom();
    return true;
}

void OutputBuffer::WriteOut(const char* data, std::size_t size) {
    if (!terminal_) {
        flushed_ += WriteAll(data, size);
        return;
    }
    const std::string shown = ShownOnTerminal(data, size);
    WriteAll(shown.data(), shown.size());
    flushed_ += size;
}

std::size_t OutputBuffer::WriteAll(const char* data, std::size_t size) {
    std::size_t done = 0;
    while (writeError_ == 0 && done < size) {
        const ssize_t written = ::write(fd_, data + done, size - done);
        if (written < 0) {
            if (errno != EINTR) {
                writeError_ = errno;
            }
            continue;
        }
        done += static_cast<std::size_t>(written);
    }
    return done;
}

}  // namespace minikernel
