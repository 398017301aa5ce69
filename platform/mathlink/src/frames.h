// Framing of the byte stream: the greeting, then data frames and message frames.
//
// Frame: u8 type, u32 little-endian payload length, payload. Data frames carry
// token bytes, which may split anywhere; message frames carry the out-of-band
// messages (i32 code, i32 argument), so a message can never be read as data.
#pragma once

#include <cstddef>
#include <cstdint>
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
// Largest data frame a peer may declare; ours are at most 64 KiB.
inline constexpr std::uint32_t kMaxDataFrame = 1u << 20;

void write_frame_header(std::uint8_t* at, FrameType type, std::uint32_t length);

struct LinkMessage {
    int code;
    int argument;
};

// Grows a vector without zeroing the new elements, for bytes that are written next.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Token bytes as received: the socket reads data straight into the end of it.
using TokenBytes = std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>>;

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
