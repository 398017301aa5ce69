// Numbers to text for VariantChangeType.
#include "number_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace com::detail {

std::string SignedText(std::int64_t value) {
    char buffer[24];
    return {buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr};
}

std::string UnsignedText(std::uint64_t value) {
    char buffer[24];
    return {buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr};
}

std::string RealText(double value, int significantDigits) {
    if (value == 0) return "0";
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, significantDigits).ptr;
    std::string text(buffer, end);
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

namespace {

// Writes `digits` (most significant first) with `scale` of them after the
// point, dropping the fraction's trailing zeros.
std::string ScaledText(bool negative, std::string digits, unsigned scale) {
    if (digits.size() <= scale) digits = std::string(scale + 1 - digits.size(), '0') + digits;
    std::string whole = digits.substr(0, digits.size() - scale);
    std::string fraction = digits.substr(digits.size() - scale);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    std::string text;
    if (negative && (whole != "0" || !fraction.empty())) text += '-';
    text += whole;
    if (!fraction.empty()) {
        text += '.';
        text += fraction;
    }
    return text;
}

}  // namespace

std::string CurrencyText(CY value) {
    const bool negative = value.int64 < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value.int64) : static_cast<std::uint64_t>(value.int64);
    return ScaledText(negative, UnsignedText(magnitude), 4);
}

std::string DecimalText(const DECIMAL& value) {
    __extension__ typedef unsigned __int128 Wide;
    Wide magnitude = (Wide{value.Hi32} << 64) | value.Lo64;
    std::string digits;
    do {
        digits += static_cast<char>('0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    std::reverse(digits.begin(), digits.end());
    return ScaledText((value.sign & DECIMAL_NEG) != 0, digits, value.scale);
}

}  // namespace com::detail
