// The greeting each side sends first: a magic and a protocol version.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace ml {

inline constexpr std::uint16_t kProtocolVersion = 1;
inline constexpr std::size_t kHelloSize = 8;

// "VLNK", u16 version, u16 reserved (0).
std::array<std::uint8_t, kHelloSize> make_hello();

// True when `hello` is a greeting this library can talk to; else `why` says what is wrong.
bool check_hello(std::span<const std::uint8_t, kHelloSize> hello, std::string& why);

}  // namespace ml
