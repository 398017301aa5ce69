// The greeting each side sends first: a magic, a protocol version and flags.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace ml {

inline constexpr std::uint16_t kProtocolVersion = 1;
inline constexpr std::size_t kHelloSize = 8;
// Flag: this side was given the link's secret, and a proof of it follows the greeting.
inline constexpr std::uint16_t kHelloProves = 1;

// "VLNK", u16 version, u16 flags.
std::array<std::uint8_t, kHelloSize> make_hello(std::uint16_t flags = 0);

// True when `hello` is a greeting of this protocol, with no flags but those known;
// `flags` gets them. Else `why` says what is wrong.
bool read_hello(std::span<const std::uint8_t, kHelloSize> hello, std::uint16_t& flags, std::string& why);

// read_hello for a side that was given no secret: a greeting that would prove one is refused.
bool check_hello(std::span<const std::uint8_t, kHelloSize> hello, std::string& why);

}  // namespace ml
