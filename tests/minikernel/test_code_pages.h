// Code pages for the reader's and printers' tests, independent of the process's.
#pragma once

#include "language/code_page.h"

namespace minikernel::testing {

// Every byte is a character; bytes above 0x7F are Latin-1.
class Latin1CodePage final : public CodePage {
  public:
    bool IsLeadByte(unsigned char) const override { return false; }
    void AppendUtf8(std::string_view text, std::string& utf8) const override {
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80) {
                utf8.push_back(c);
            } else {
                utf8.push_back(static_cast<char>(0xC0 | (byte >> 6)));
                utf8.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
            }
        }
    }
};

// Shift-JIS lead bytes; only the characters the tests use convert to UTF-8.
class ShiftJisCodePage final : public CodePage {
  public:
    bool IsLeadByte(unsigned char byte) const override {
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    }
    // 0x95 0x5C is U+8868 (表), the classic character whose second byte is a backslash.
    void AppendUtf8(std::string_view text, std::string& utf8) const override {
        for (std::size_t at = 0; at < text.size(); at += CharacterSize(text, at)) {
            if (text.substr(at, 2) == "\x95\x5C") {
                utf8 += "\xE8\xA1\xA8";
            } else {
                utf8 += '?';
            }
        }
    }
};

}  // namespace minikernel::testing
