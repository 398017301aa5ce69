// A whole text from a data set's encoding to UTF-16 or UTF-8: iconv on Linux
// (posix/), the system's code pages on Windows (windows/).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "sas/encoding.h"

namespace sas::detail {

class TextConverter {
  public:
    virtual ~TextConverter() = default;
    // out becomes the converted text: UTF-16 units in native order, or UTF-8. A
    // sequence not valid in the encoding becomes U+FFFD. Throws FormatError,
    // naming the encoding, when the system cannot convert it at all.
    virtual void Run(std::string_view bytes, std::string& out) = 0;
};

// Never fails: an encoding the system lacks fails at its first Run.
std::unique_ptr<TextConverter> OpenTextConverter(const Encoding& encoding, bool toUtf16);

}  // namespace sas::detail
