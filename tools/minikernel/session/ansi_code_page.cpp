// The process's ANSI code page, or one named by number, through the code page stand-in.
#include <array>
#include <memory>
#include <vector>

#include "language/code_page.h"
#include "winnls.h"

namespace minikernel {
namespace {

void AppendUtf8Of(char32_t c, std::string& utf8) {
    if (c < 0x80) {
        utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
        utf8 += static_cast<char>(0xC0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        utf8 += static_cast<char>(0xE0 | (c >> 12));
        utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        utf8 += static_cast<char>(0xF0 | (c >> 18));
        utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
}

class NumberedCodePage final : public CodePage {
  public:
    explicit NumberedCodePage(UINT codePage) : codePage_(codePage) {
        for (unsigned byte = 0; byte < leadBytes_.size(); ++byte) {
            leadBytes_[byte] = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(byte)) != 0;
        }
    }

    bool IsLeadByte(unsigned char byte) const override { return leadBytes_[byte]; }

    void AppendUtf8(std::string_view text, std::string& utf8) const override {
        if (text.empty()) {
            return;
        }
        const int size = static_cast<int>(text.size());
        std::vector<WCHAR> wide(text.size());
        const int count = MultiByteToWideChar(codePage_, 0, text.data(), size, wide.data(), size);
        for (int i = 0; i < count; ++i) {
            char32_t c = wide[static_cast<std::size_t>(i)];
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < count) {
                const char32_t low = wide[static_cast<std::size_t>(i + 1)];
                if (low >= 0xDC00 && low < 0xE000) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
            AppendUtf8Of(c, utf8);
        }
    }

  private:
    UINT codePage_;
    std::array<bool, 256> leadBytes_{};
};

}  // namespace

const CodePage& AnsiCodePage() {
    static const NumberedCodePage codePage(GetACP());
    return codePage;
}

const CodePage& CodePageNumbered(unsigned number) {
    if (number == 0) {
        return AnsiCodePage();
    }
    static const std::unique_ptr<const NumberedCodePage> chosen = std::make_unique<NumberedCodePage>(number);
    return *chosen;
}

}  // namespace minikernel
