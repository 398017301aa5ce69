// The encoding codes SAS writes at header offset 70: the reader's table, so that a
// file is labelled as the reader will read it.
#include <algorithm>
#include <cctype>
#include <string>

#include "sas/encoding.h"
#include "sasgen/writer.h"

namespace sasgen {
namespace {

std::string lowered(std::string_view s) {
    std::string out(s);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

std::optional<std::uint16_t> encoding_code(std::string_view name) {
    std::string wanted = lowered(name);
    if (wanted == "utf8") return 20;
    // iconv's other name for Windows' code pages: windows-1252 is CP1252.
    if (wanted.rfind("windows-", 0) == 0) wanted = "cp" + wanted.substr(8);
    // SAS's names first: gb18030 is its own code, though euc-cn is read by that converter too.
    for (const sas::KnownEncoding& e : sas::KnownEncodings()) {
        if (wanted == e.sasName) return e.code;
    }
    for (const sas::KnownEncoding& e : sas::KnownEncodings()) {
        if (e.iconvName && wanted == lowered(e.iconvName)) return e.code;
    }
    return std::nullopt;
}

std::string_view iconv_name(std::uint16_t code) {
    for (const sas::KnownEncoding& e : sas::KnownEncodings()) {
        if (e.code == code && e.iconvName) return e.iconvName;
    }
    return {};
}

}  // namespace sasgen
