#pragma once

#include <cstdint>
#include <string>

namespace sas {

enum class ColumnKind { Number, Text };

// One column as the file describes it. Texts are raw bytes in the file's
// encoding; decode them with a TextDecoder.
struct Column {
    std::string name;
    ColumnKind kind = ColumnKind::Number;
    std::uint32_t offset = 0;  // within a row
    std::uint32_t length = 0;  // bytes in a row
    std::string format;
    std::string label;
};

}  // namespace sas
