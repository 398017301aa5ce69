// The encoding codes SAS writes at header offset 70, with the names people know them by.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "sasgen/writer.h"

namespace sasgen {
namespace {

struct Encoding {
    std::uint16_t code;
    std::string_view sas_name;
    std::string_view iconv_name;
};

constexpr std::array kEncodings{
    Encoding{20, "utf-8", "UTF-8"},
    Encoding{28, "us-ascii", "US-ASCII"},
    Encoding{29, "latin1", "ISO-8859-1"},
    Encoding{30, "latin2", "ISO-8859-2"},
    Encoding{31, "latin3", "ISO-8859-3"},
    Encoding{34, "arabic", "ISO-8859-6"},
    Encoding{36, "hebrew", "ISO-8859-8"},
    Encoding{39, "thai", "ISO-8859-11"},
    Encoding{40, "latin5", "ISO-8859-9"},
    Encoding{60, "wlatin2", "WINDOWS-1250"},
    Encoding{61, "wcyrillic", "WINDOWS-1251"},
    Encoding{62, "wlatin1", "WINDOWS-1252"},
    Encoding{63, "wgreek", "WINDOWS-1253"},
    Encoding{64, "wturkish", "WINDOWS-1254"},
    Encoding{65, "whebrew", "WINDOWS-1255"},
    Encoding{66, "warabic", "WINDOWS-1256"},
    Encoding{119, "euc-tw", "EUC-TW"},
    Encoding{123, "big5", "BIG-5"},
    Encoding{125, "euc-cn", "EUC-CN"},
    Encoding{134, "euc-jp", "EUC-JP"},
    Encoding{138, "shift-jis", "SHIFT-JIS"},
    Encoding{140, "euc-kr", "EUC-KR"},
};

std::string lowered(std::string_view s) {
    std::string out(s);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

std::optional<std::uint16_t> encoding_code(std::string_view name) {
    const std::string wanted = lowered(name);
    if (wanted == "utf8") return 20;
    if (wanted == "cp1252") return 62;
    for (const Encoding& e : kEncodings) {
        if (wanted == e.sas_name || wanted == lowered(e.iconv_name)) return e.code;
    }
    return std::nullopt;
}

std::string_view iconv_name(std::uint16_t code) {
    for (const Encoding& e : kEncodings) {
        if (e.code == code) return e.iconv_name;
    }
    return {};
}

}  // namespace sasgen
