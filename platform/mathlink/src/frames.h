// Framing of the byte stream: the greeting, then data frames and message frames.
//
// Frame: u8 type, u32 little-endian payload length, payload. Data frames carry
// token bytes, which may split anywhere; message frames carry the out-of-band
// messages (i32 code, i32 argument), so a message can never be read as data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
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

// Turns received bytes, in pieces of any size, into token bytes and messages.
class FrameParser {
 public:
  // Appends data payload to `data` and messages to `messages`. False once the
  // stream is broken; error() then says how.
  bool feed(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& data,
            std::vector<LinkMessage>& messages);

  bool greeted() const { return state_ != State::Hello; }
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
