/*
 * Converts a link secret to lowercase hex and back, and moves it from the environment into the
 * caller's optional. The environment path relies on the strict parser, so a malformed value is an
 * error, while an absent one is not.
 */
#include "link_secret.h"

#include <cstdlib>

namespace ml {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string secret_text(const LinkSecret& secret) {
    std::string text;
    for (std::uint8_t byte : secret) {
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 15];
    }
    return text;
}

// Upper and lower case digits both pass: "a7" gives 10 << 4 | 7 = 167. A bad digit stops midway
// with earlier bytes already written, so the output counts only on true.
bool parse_secret_text(std::string_view text, LinkSecret& secret) {
    if (text.size() != 2 * kSecretSize) return false;
    for (std::size_t i = 0; i < kSecretSize; ++i) {
        const int high = hex_value(text[2 * i]), low = hex_value(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        secret[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return true;
}

bool take_secret_from_environment(std::optional<LinkSecret>& secret, std::string& why) {
    secret.reset();
    const char* text = std::getenv(kSecretVariable);
    if (!text) return true;
    LinkSecret parsed;
    const bool ok = parse_secret_text(text, parsed);
    // Removed before the result is looked at, so malformed text does not stay behind either; text
    // must not be read after this.
    remove_environment_variable(kSecretVariable);
    if (!ok) {
        why = std::string("the link secret in ") + kSecretVariable + " is not " + std::to_string(2 * kSecretSize) +
              " hex digits";
        return false;
    }
    secret = parsed;
    return true;
}

}  // namespace ml
