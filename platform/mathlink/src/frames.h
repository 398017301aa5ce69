// Framing of the byte stream: the greeting, then data frames and message frames.
//
// Frame: u8 type, u32 little-endian payload length, payload. Data frames carry
// token bytes, which may split anywhere; message frames carry the out-of-band
// messages (i32 code, i32 argument), so a message can never be read as data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "handshake.h"

namespace ml {

enum FrameType : std::uint8_t { kFrameData = 'D', kFrameMessage = 'M' };

inline constexpr std::size_t kFrameHeaderSize = 5;
inline constexpr std::size_t kMessagePayloadSize = 8;
// Largest data frame a peer may declare; ours are at most 256 KiB.
inline constexpr std::uint32_t kMaxDataFrame = 1u << 20;

void write_frame_header(std::uint8_t* at, FrameType type, std::uint32_t length);

struct LinkMessage {
    int code;
    int argument;
};

// Token bytes as received: the socket reads data straight into the end of them. Grown
// without zeroing what is written next: a std::vector's resize ran a loop over every new
// byte even with an allocator that constructs nothing (9.5 M instructions of the kernel's
// 734 M, reading sasgen --bench 200000 to CSV).
class TokenBytes {
  public:
    TokenBytes() = default;
    TokenBytes(const TokenBytes&) = delete;
    TokenBytes& operator=(const TokenBytes&) = delete;

    std::uint8_t* data() { return bytes_.get(); }
    const std::uint8_t* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint8_t* begin() { return data(); }
    std::uint8_t* end() { return data() + size_; }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + size_; }
    std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }

    // New bytes are left as they are, to be written next.
    void resize(std::size_t n) {
        if (n > capacity_) grow(n);
        size_ = n;
    }
    void clear() { size_ = 0; }
    void append(const std::uint8_t* bytes, std::size_t n) {
        const std::size_t at = size_;
        resize(at + n);
        if (n) std::memcpy(data() + at, bytes, n);
    }
    // Drops the first n bytes.
    void drop_front(std::size_t n) {
        if (n < size_) std::memmove(data(), data() + n, size_ - n);
        size_ = n < size_ ? size_ - n : 0;
    }

  private:
    void grow(std::size_t n) {
        const std::size_t capacity = n > 2 * capacity_ ? n : 2 * capacity_;
        std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[capacity]);
        if (size_) std::memcpy(bytes.get(), bytes_.get(), size_);
        bytes_ = std::move(bytes);
        capacity_ = capacity;
    }

    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_ = 0, capacity_ = 0;
};

// Turns received bytes, in pieces of any size, into token bytes and messages.
class FrameParser {
  public:
    // Appends data payload to `data` and messages to `messages`. False once the
    // stream is broken; error() then says how.
    bool feed(std::span<const std::uint8_t> bytes, TokenBytes& data, std::vector<LinkMessage>& messages);

    // Payload bytes of the current data frame still to come: a reader may receive up
    // to that many straight into the token bytes and report them with took_data.
    std::size_t data_to_come() const { return state_ == State::Data ? remaining_ : 0; }
    void took_data(std::size_t n) {
        remaining_ -= static_cast<std::uint32_t>(n);
        if (remaining_ == 0) state_ = State::Header;
    }
    // Bytes of greeting or frame header or message still to come, at least 1.
    std::size_t framing_to_come() const;

    bool greeted() const { return state_ != State::Hello; }
    // The peer's greeting was read and checked outside, with the proof of the link's secret.
    void greeted_elsewhere() {
        if (state_ == State::Hello) state_ = State::Header;
    }
    bool broken() const { return state_ == State::Broken; }
    bool refused_greeting() const { return refused_greeting_; }
    const std::string& error() const { return error_; }
    // True when the stream ends cleanly here (not inside a frame).
    bool at_frame_boundary() const { return state_ == State::Header && have_ == 0; }

  private:
    enum class State { Hello, Header, Data, Message, Broken };
    bool fail(std::string why);
    bool take_header();

    State state_ = State::Hello;
    std::uint8_t pending_[kHelloSize]{};
    std::size_t have_ = 0;
    std::uint32_t remaining_ = 0;
    std::string error_;
    bool refused_greeting_ = false;
};

}  // namespace ml
