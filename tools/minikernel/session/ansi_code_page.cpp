// The process's ANSI code page, or one named by number, through the code page stand-in.
#include <array>
#include <memory>
#include <string>

#include "language/code_page.h"
#include "win32_host_text.h"
#include "winnls.h"

namespace minikernel {
namespace {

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
        std::u16string wide(text.size(), u'\0');
        const int count = MultiByteToWideChar(codePage_, 0, text.data(), size, wide.data(), size);
        win32::AppendUtf8(std::u16string_view(wide.data(), static_cast<std::size_t>(count)), utf8);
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
