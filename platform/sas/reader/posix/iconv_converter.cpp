#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include "sas/format_error.h"
#include "text_converter.h"

namespace sas::detail {
namespace {

constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

class IconvConverter final : public TextConverter {
  public:
    IconvConverter(const Encoding& encoding, bool toUtf16)
        : encoding_(encoding),
          toUtf16_(toUtf16),
          handle_(iconv_open(toUtf16 ? kUtf16 : "UTF-8", encoding.iconvName.c_str())) {}
    ~IconvConverter() override {
        if (handle_ != kNoConverter) iconv_close(handle_);
    }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    void Run(std::string_view bytes, std::string& out) override {
        if (handle_ == kNoConverter) {
            throw FormatError("texts in encoding " + encoding_.sasName + " (SAS code " +
                              std::to_string(encoding_.code) + ", " + encoding_.iconvName +
                              ") cannot be converted: this system has no converter for it");
        }
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        out.resize(bytes.size() * 4 + 16);
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        std::size_t used = 0;
        while (inLeft > 0) {
            char* dst = out.data() + used;
            std::size_t outLeft = out.size() - used;
            const std::size_t rc = iconv(handle_, &in, &inLeft, &dst, &outLeft);
            used = out.size() - outLeft;
            if (rc != static_cast<std::size_t>(-1)) continue;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // An invalid or cut-off sequence: a replacement character for its first byte.
            if (out.size() - used < 4) out.resize(out.size() * 2);
            if (toUtf16_) {
                const char16_t replacement = u'\uFFFD';
                std::memcpy(out.data() + used, &replacement, 2);
                used += 2;
            } else {
                std::memcpy(out.data() + used, "\xEF\xBF\xBD", 3);
                used += 3;
            }
            ++in;
            --inLeft;
        }
        out.resize(used);
    }

  private:
    Encoding encoding_;
    bool toUtf16_;
    iconv_t handle_;
};

}  // namespace

std::unique_ptr<TextConverter> OpenTextConverter(const Encoding& encoding, bool toUtf16) {
    return std::make_unique<IconvConverter>(encoding, toUtf16);
}

}  // namespace sas::detail
