// The encoding code in a data set's header, and the iconv name of its texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sas {

struct Encoding {
    std::uint8_t code = 0;
    std::string sasName;    // "wlatin1"; "unknown" for a code not in the table
    std::string iconvName;  // what iconv_open is given
};

// ansiIconvName is taken for "any" and for files that name no encoding: SAS
// then wrote the texts in the session's code page.
Encoding EncodingOf(std::uint8_t code, std::string_view ansiIconvName);

}  // namespace sas
