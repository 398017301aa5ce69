// Converts the UTF-8 texts of a JSON description into the data set's encoding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sasgen::cli {

class Recoder {
  public:
    // Codes without an iconv name (and UTF-8 itself) pass texts through unchanged.
    explicit Recoder(std::uint16_t encoding_code);
    ~Recoder();
    Recoder(const Recoder&) = delete;
    Recoder& operator=(const Recoder&) = delete;

    // where names the text in the error raised when it has no form in the target encoding.
    std::string operator()(std::string_view utf8, std::string_view where) const;

  private:
    void* cd_ = nullptr;  // iconv_t
    std::string target_;
};

}  // namespace sasgen::cli
