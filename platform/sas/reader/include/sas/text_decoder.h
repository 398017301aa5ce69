// Converts texts from a data set's encoding to UTF-16 or UTF-8.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "sas/encoding.h"

namespace sas {

namespace detail {
class TextConverter;
}

// Keeps its converters open between calls; ASCII texts skip them. A byte
// sequence that is not valid in the encoding becomes U+FFFD. Not thread-safe.
class TextDecoder {
  public:
    explicit TextDecoder(Encoding encoding);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    // Throws FormatError for a non-ASCII text in an encoding the system cannot convert.
    void ToUtf16(std::string_view bytes, std::u16string& out);
    // Widens an ASCII text into out (room for bytes.size() units) in one pass;
    // false when the text needs the full conversion (out then holds garbage).
    bool WidenAscii(std::string_view bytes, char16_t* out) const;
    void ToUtf8(std::string_view bytes, std::string& out);
    std::u16string ToUtf16(std::string_view bytes);
    std::string ToUtf8(std::string_view bytes);

  private:
    detail::TextConverter& Open(std::unique_ptr<detail::TextConverter>& slot, bool toUtf16);

    Encoding encoding_;
    bool asciiCompatible_;
    std::unique_ptr<detail::TextConverter> toUtf16_;
    std::unique_ptr<detail::TextConverter> toUtf8_;
    std::string scratch_;
};

}  // namespace sas
