// The encoding code in a data set's header, and the iconv name of its texts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sas {

struct Encoding {
    std::uint8_t code = 0;
    std::string sasName;    // "wlatin1"; "unknown" for a code not in the table
    std::string iconvName;  // what iconv_open is given
};

// A code of the table, its SAS name and its iconv name (null for "any": the
// session's code page). Writers take it too, so that what they label a file is
// what the reader reads it as.
struct KnownEncoding {
    std::uint8_t code;
    const char* sasName;
    const char* iconvName;
};
std::span<const KnownEncoding> KnownEncodings();

// ansiIconvName is taken for "any" and for files that name no encoding: SAS
// then wrote the texts in the session's code page.
Encoding EncodingOf(std::uint8_t code, std::string_view ansiIconvName);

}  // namespace sas
