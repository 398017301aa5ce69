// Texts through iconv as the code page stand-in runs it, so that a data set's
// texts read as the same bytes would through MultiByteToWideChar.
#include <bit>

#include "sas/format_error.h"
#include "text_converter.h"
#include "win32_host_iconv.h"

namespace sas::detail {
namespace {

constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
constexpr char16_t kReplacement16 = u'\uFFFD';

class IconvConverter final : public TextConverter {
  public:
    IconvConverter(const Encoding& encoding, bool toUtf16)
        : encoding_(encoding),
          replacement_(toUtf16 ? std::string_view(reinterpret_cast<const char*>(&kReplacement16), 2)
                               : std::string_view("\xEF\xBF\xBD")),
          descriptor_(toUtf16 ? kUtf16 : "UTF-8", encoding.iconvName.c_str()) {}

    void Run(std::string_view bytes, std::string& out) override {
        if (!descriptor_.IsOpen()) {
            throw FormatError("texts in encoding " + encoding_.sasName + " (SAS code " +
                              std::to_string(encoding_.code) + ", " + encoding_.iconvName +
                              ") cannot be converted: this system has no converter for it");
        }
        // An invalid or cut-off sequence: a replacement character for its first byte.
        win32::ConvertWholeText(descriptor_, bytes, out, replacement_, 1);
    }

  private:
    Encoding encoding_;
    std::string_view replacement_;
    win32::IconvDescriptor descriptor_;
};

}  // namespace

std::unique_ptr<TextConverter> OpenTextConverter(const Encoding& encoding, bool toUtf16) {
    return std::make_unique<IconvConverter>(encoding, toUtf16);
}

}  // namespace sas::detail
