// The one-time secret whose knowledge each side of a link proves in the greeting.
// A launching link makes it and hands it to the program in its environment, which
// only the same user can read (the command line every local user can).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ml {

inline constexpr std::size_t kSecretSize = 32;
using LinkSecret = std::array<std::uint8_t, kSecretSize>;

// The environment variable that carries it, as 64 hex digits.
inline constexpr char kSecretVariable[] = "VLNK_LINK_SECRET";

// From the system's random source; false with `why` set when it fails.
bool random_bytes(std::span<std::uint8_t> out, std::string& why);

std::string secret_text(const LinkSecret& secret);
bool parse_secret_text(std::string_view text, LinkSecret& secret);

// Takes the secret out of this process's environment, so that no program it starts
// inherits it: nullopt when there is none; false when its text is no secret.
bool take_secret_from_environment(std::optional<LinkSecret>& secret, std::string& why);

// The platform's part: removes a variable from the process's environment.
void remove_environment_variable(const char* name);

}  // namespace ml
