#include "recode.h"

#include <iconv.h>

#include <stdexcept>

#include "sasgen/writer.h"

namespace sasgen::cli {

Recoder::Recoder(std::uint16_t encoding_code) {
    const std::string_view name = iconv_name(encoding_code);
    if (name.empty() || name == "UTF-8") return;
    target_ = std::string(name);
    const iconv_t cd = iconv_open(target_.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("this system cannot convert texts to " + target_);
    cd_ = cd;
}

Recoder::~Recoder() {
    if (cd_) iconv_close(static_cast<iconv_t>(cd_));
}

std::string Recoder::operator()(std::string_view utf8, std::string_view where) const {
    if (!cd_) return std::string(utf8);
    const auto cd = static_cast<iconv_t>(cd_);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(utf8.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t in_left = utf8.size();
    char* to = out.data();
    std::size_t to_left = out.size();
    if (iconv(cd, &in, &in_left, &to, &to_left) == static_cast<std::size_t>(-1) ||
        iconv(cd, nullptr, nullptr, &to, &to_left) == static_cast<std::size_t>(-1)) {
        throw std::runtime_error(std::string(where) + ": \"" + std::string(utf8) + "\" has no form in " + target_ +
                                 " (give its bytes as {\"hex\": ...} instead)");
    }
    out.resize(out.size() - to_left);
    return out;
}

}  // namespace sasgen::cli
