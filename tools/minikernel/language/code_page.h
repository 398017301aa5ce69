// The code page texts are read and printed in: which bytes lead a two-byte
// character, and how a text reads in UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace minikernel {

class CodePage {
  public:
    virtual ~CodePage() = default;
    virtual bool IsLeadByte(unsigned char byte) const = 0;
    // Appends text, which is in this code page, to utf8 as UTF-8.
    virtual void AppendUtf8(std::string_view text, std::string& utf8) const = 0;

    // Bytes of the character that starts at text[at]: 2 for a lead byte with
    // a byte after it, else 1.
    std::size_t CharacterSize(std::string_view text, std::size_t at) const {
        const auto byte = static_cast<unsigned char>(text[at]);
        return byte >= 0x80 && at + 1 < text.size() && IsLeadByte(byte) ? 2 : 1;
    }
};

// The process's ANSI code page.
const CodePage& AnsiCodePage();
// Code page `number` (the first one asked for, for the process's life); 0 is the ANSI code page.
const CodePage& CodePageNumbered(unsigned number);

}  // namespace minikernel
