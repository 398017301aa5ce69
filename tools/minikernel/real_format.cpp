#include "real_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace minikernel {

std::size_t FormatRealNumber(double value, char* text)
{
    if (!std::isfinite(value)) {
        return 0;
    }
    const auto result = std::to_chars(text, text + realTextSize, value);
    return static_cast<std::size_t>(result.ptr - text);
}

std::size_t FormatRealInputForm(double value, char* text)
{
    if (std::isnan(value)) {
        std::memcpy(text, "Indeterminate", 13);
        return 13;
    }
    if (std::isinf(value)) {
        const char* form = value > 0 ? "Infinity" : "-Infinity";
        const std::size_t size = std::strlen(form);
        std::memcpy(text, form, size);
        return size;
    }
    char digits[realTextSize];
    const std::size_t size = FormatRealNumber(value, digits);
    const char* exponent = static_cast<const char*>(std::memchr(digits, 'e', size));
    const std::size_t mantissaSize = exponent != nullptr ? static_cast<std::size_t>(exponent - digits) : size;

    std::size_t at = 0;
    std::memcpy(text, digits, mantissaSize);
    at += mantissaSize;
    if (std::memchr(digits, '.', mantissaSize) == nullptr) {
        text[at++] = '.';
    }
    if (exponent != nullptr) {
        text[at++] = '*';
        text[at++] = '^';
        const char* p = exponent + 1;
        const char* end = digits + size;
        if (*p == '-') {
            text[at++] = '-';
        }
        if (*p == '-' || *p == '+') {
            ++p;
        }
        while (p + 1 < end && *p == '0') {
            ++p;
        }
        while (p < end) {
            text[at++] = *p++;
        }
    }
    return at;
}

}  // namespace minikernel
