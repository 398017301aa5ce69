#include "handshake.h"

#include <cstring>

namespace ml {
namespace {
constexpr char kMagic[4] = {'V', 'L', 'N', 'K'};
}

std::array<std::uint8_t, kHelloSize> make_hello(std::uint16_t flags) {
    std::array<std::uint8_t, kHelloSize> hello{};
    std::memcpy(hello.data(), kMagic, 4);
    hello[4] = kProtocolVersion & 0xff;
    hello[5] = kProtocolVersion >> 8;
    hello[6] = flags & 0xff;
    hello[7] = flags >> 8;
    return hello;
}

bool read_hello(std::span<const std::uint8_t, kHelloSize> hello, std::uint16_t& flags, std::string& why) {
    if (std::memcmp(hello.data(), kMagic, 4) != 0) {
        why = "the peer does not speak this link protocol (its first bytes are no link greeting)";
        return false;
    }
    unsigned version = hello[4] | (hello[5] << 8);
    if (version != kProtocolVersion) {
        why = "the peer speaks link protocol version " + std::to_string(version) + ", this library " +
              std::to_string(kProtocolVersion);
        return false;
    }
    flags = static_cast<std::uint16_t>(hello[6] | (hello[7] << 8));
    if (flags & ~kHelloProves) {
        why = "the peer's link greeting has flags this library does not know (" + std::to_string(flags) + ")";
        return false;
    }
    return true;
}

bool check_hello(std::span<const std::uint8_t, kHelloSize> hello, std::string& why) {
    std::uint16_t flags = 0;
    if (!read_hello(hello, flags, why)) return false;
    if (flags & kHelloProves) {
        why = "the peer would prove that it knows a secret of the link, but this side was given none";
        return false;
    }
    return true;
}

}  // namespace ml
