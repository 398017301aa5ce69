#include "frames.h"

#include <algorithm>
#include <cstring>

namespace ml {

void write_frame_header(std::uint8_t* at, FrameType type, std::uint32_t length) {
    at[0] = type;
    std::memcpy(at + 1, &length, 4);
}

bool FrameParser::fail(std::string why) {
    state_ = State::Broken;
    error_ = std::move(why);
    return false;
}

bool FrameParser::take_header() {
    std::uint32_t length;
    std::memcpy(&length, pending_ + 1, 4);
    have_ = 0;
    switch (pending_[0]) {
        case kFrameData:
            if (length > kMaxDataFrame)
                return fail("broken frame: a data frame declares " + std::to_string(length) +
                            " bytes, more than the limit of " + std::to_string(kMaxDataFrame));
            remaining_ = length;
            state_ = length ? State::Data : State::Header;
            return true;
        case kFrameMessage:
            if (length != kMessagePayloadSize)
                return fail("broken frame: a message frame declares " + std::to_string(length) + " bytes instead of 8");
            state_ = State::Message;
            return true;
        default: return fail("broken frame: unknown frame type " + std::to_string(pending_[0]));
    }
}

std::size_t FrameParser::framing_to_come() const {
    switch (state_) {
        case State::Hello: return kHelloSize - have_;
        case State::Header: return kFrameHeaderSize - have_;
        case State::Message: return kMessagePayloadSize - have_;
        case State::Data: return remaining_;
        case State::Broken: break;
    }
    return 1;
}

bool FrameParser::feed(std::span<const std::uint8_t> bytes, TokenBytes& data, std::vector<LinkMessage>& messages) {
    const std::uint8_t* p = bytes.data();
    const std::uint8_t* end = p + bytes.size();
    while (p < end) {
        switch (state_) {
            case State::Broken: return false;
            case State::Hello: {
                std::size_t n = std::min<std::size_t>(kHelloSize - have_, end - p);
                std::memcpy(pending_ + have_, p, n);
                have_ += n;
                p += n;
                if (have_ == kHelloSize) {
                    std::string why;
                    if (!check_hello(std::span<const std::uint8_t, kHelloSize>(pending_, kHelloSize), why)) {
                        refused_greeting_ = true;
                        return fail(why);
                    }
                    have_ = 0;
                    state_ = State::Header;
                }
                break;
            }
            case State::Header: {
                std::size_t n = std::min<std::size_t>(kFrameHeaderSize - have_, end - p);
                std::memcpy(pending_ + have_, p, n);
                have_ += n;
                p += n;
                if (have_ == kFrameHeaderSize && !take_header()) return false;
                break;
            }
            case State::Data: {
                std::size_t n = std::min<std::size_t>(remaining_, end - p);
                data.append(p, n);
                p += n;
                remaining_ -= static_cast<std::uint32_t>(n);
                if (remaining_ == 0) state_ = State::Header;
                break;
            }
            case State::Message: {
                std::size_t n = std::min<std::size_t>(kMessagePayloadSize - have_, end - p);
                std::memcpy(pending_ + have_, p, n);
                have_ += n;
                p += n;
                if (have_ == kMessagePayloadSize) {
                    LinkMessage m;
                    std::memcpy(&m.code, pending_, 4);
                    std::memcpy(&m.argument, pending_ + 4, 4);
                    messages.push_back(m);
                    have_ = 0;
                    state_ = State::Header;
                }
                break;
            }
        }
    }
    return state_ != State::Broken;
}

}  // namespace ml
