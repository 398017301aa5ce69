/*
 * Turns texts of one encoding into UTF-16 or UTF-8, handling plain ASCII itself and passing the
 * rest to a system converter. Each direction has its own converter, opened at the first text that
 * needs it and kept for later ones. An encoding the system lacks therefore fails only at such a
 * text.
 */
#include "sas/text_decoder.h"

#include <cstring>

#include "text_converter.h"

namespace sas {
namespace {

bool IsAscii(std::string_view bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

// ISO-2022 encodings switch character sets with bytes below 0x80, so there an all-ASCII text may
// still need converting.
TextDecoder::TextDecoder(Encoding encoding)
    : encoding_(std::move(encoding)), asciiCompatible_(encoding_.iconvName.rfind("ISO-2022", 0) != 0) {}

TextDecoder::~TextDecoder() = default;

detail::TextConverter& TextDecoder::Open(std::unique_ptr<detail::TextConverter>& slot, bool toUtf16) {
    if (!slot) slot = detail::OpenTextConverter(encoding_, toUtf16);
    return *slot;
}

void TextDecoder::ToUtf16(std::string_view bytes, std::u16string& out) {
    if (asciiCompatible_ && IsAscii(bytes)) {
        out.assign(bytes.begin(), bytes.end());
        return;
    }
    Open(toUtf16_, true).Run(bytes, scratch_);
    // The converter gives bytes, two to a unit: 6 bytes make 3 units.
    out.resize(scratch_.size() / 2);
    std::memcpy(out.data(), scratch_.data(), out.size() * 2);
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
