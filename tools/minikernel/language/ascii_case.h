// Letter case of ASCII alone: option values, file extensions and file names
// compare so, whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace minikernel {

inline std::string AsciiLowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

}  // namespace minikernel
