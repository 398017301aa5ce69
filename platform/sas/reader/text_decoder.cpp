#include "sas/text_decoder.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "sas/format_error.h"

namespace sas {
namespace {

bool IsAscii(std::string_view bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

}  // namespace

class TextDecoder::Converter {
  public:
    Converter(const Encoding& encoding, bool toUtf16)
        : encoding_(encoding),
          toUtf16_(toUtf16),
          handle_(iconv_open(toUtf16 ? kUtf16 : "UTF-8", encoding.iconvName.c_str())) {}
    ~Converter() {
        if (handle_ != kNoConverter) iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    void Run(std::string_view bytes, std::string& out) {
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
    const Encoding& encoding_;
    bool toUtf16_;
    iconv_t handle_;
};

TextDecoder::TextDecoder(Encoding encoding)
    : encoding_(std::move(encoding)), asciiCompatible_(encoding_.iconvName.rfind("ISO-2022", 0) != 0) {}

TextDecoder::~TextDecoder() = default;

TextDecoder::Converter& TextDecoder::Open(std::unique_ptr<Converter>& slot, bool toUtf16) {
    if (!slot) slot = std::make_unique<Converter>(encoding_, toUtf16);
    return *slot;
}

void TextDecoder::ToUtf16(std::string_view bytes, std::u16string& out) {
    if (asciiCompatible_ && IsAscii(bytes)) {
        out.assign(bytes.begin(), bytes.end());
        return;
    }
    Open(toUtf16_, true).Run(bytes, scratch_);
    out.resize(scratch_.size() / 2);
    std::memcpy(out.data(), scratch_.data(), out.size() * 2);
}

bool TextDecoder::WidenAscii(std::string_view bytes, char16_t* out) const {
    if (!asciiCompatible_) return false;
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Four bytes at a time, each spread into the low half of a unit.
        for (; i + 4 <= n; i += 4) {
            std::uint32_t four;
            std::memcpy(&four, bytes.data() + i, sizeof four);
            if ((four & 0x80808080u) != 0) return false;
            std::uint64_t units = four;
            units = (units | units << 16) & 0x0000FFFF0000FFFF;
            units = (units | units << 8) & 0x00FF00FF00FF00FF;
            std::memcpy(out + i, &units, sizeof units);
        }
    }
    for (; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80) return false;
        out[i] = byte;
    }
    return true;
}

void TextDecoder::ToUtf8(std::string_view bytes, std::string& out) {
    if (asciiCompatible_ && IsAscii(bytes)) {
        out.assign(bytes);
        return;
    }
    Open(toUtf8_, false).Run(bytes, out);
}

std::u16string TextDecoder::ToUtf16(std::string_view bytes) {
    std::u16string out;
    ToUtf16(bytes, out);
    return out;
}

std::string TextDecoder::ToUtf8(std::string_view bytes) {
    std::string out;
    ToUtf8(bytes, out);
    return out;
}

}  // namespace sas
