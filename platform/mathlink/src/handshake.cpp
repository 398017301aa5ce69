#include "handshake.h"

#include <cstring>

namespace ml {
namespace {
constexpr char kMagic[4] = {'V', 'L', 'N', 'K'};
}

std::array<std::uint8_t, kHelloSize> make_hello() {
    std::array<std::uint8_t, kHelloSize> hello{};
    std::memcpy(hello.data(), kMagic, 4);
    hello[4] = kProtocolVersion & 0xff;
    hello[5] = kProtocolVersion >> 8;
    return hello;
}

bool check_hello(std::span<const std::uint8_t, kHelloSize> hello, std::string& why) {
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
    return true;
}

}  // namespace ml
