#include "header.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "sas/format_error.h"

namespace sas::detail {
namespace {

constexpr std::array<std::uint8_t, 32> kMagic{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                              0x00, 0xc2, 0xea, 0x81, 0x60, 0xb3, 0x14, 0x11, 0xcf, 0xbd, 0x92,
                                              0x08, 0x00, 0x09, 0xc7, 0x31, 0x8c, 0x18, 0x1f, 0x10, 0x11};

constexpr std::uint8_t kAligned = 0x33;

bool HasMagic(Bytes first) {
    if (std::equal(kMagic.begin(), kMagic.end(), first.begin())) return true;
    // Some writers leave all but the last four bytes zero.
    return std::all_of(first.begin(), first.begin() + 28, [](std::uint8_t b) { return b == 0; }) &&
           std::equal(kMagic.begin() + 28, kMagic.end(), first.begin() + 28);
}

std::string Trimmed(Bytes field) {
    std::string text(field.begin(), field.end());
    const auto end = text.find_last_not_of(std::string_view(" \0", 2));
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

}  // namespace

Header ParseHeader(Bytes first, std::uint64_t fileSize, const std::string& displayName) {
    auto fail = [&](const std::string& what) { throw FormatError(displayName + ": " + what); };
    if (first.size() < 288 || !HasMagic(first)) fail("not a SAS data set (no SAS7BDAT signature)");

    Header header;
    header.wide = first[32] == kAligned;
    const std::size_t a1 = first[35] == kAligned ? 4 : 0;
    const std::size_t a2 = header.wide ? 4 : 0;
    header.little = first[37] == 0x01;
    header.encodingCode = first[70];
    header.datasetName = Trimmed(first.subspan(92, 64));
    header.headerLength = Load32(&first[196 + a1], header.little);
    header.pageSize = Load32(&first[200 + a1], header.little);
    header.pageCount = header.wide ? Load64(&first[204 + a1], header.little) : Load32(&first[204 + a1], header.little);
    header.release = Trimmed(first.subspan(216 + a1 + a2, 8));

    if (header.headerLength < 288 || header.headerLength > fileSize) {
        fail("header length " + std::to_string(header.headerLength) + " does not fit a file of " +
             std::to_string(fileSize) + " bytes");
    }
    if (header.pageSize < header.PageHeaderSize() + header.PointerSize() || header.pageSize > kMaxPageSize ||
        header.pageSize > fileSize - header.headerLength) {
        fail("page size " + std::to_string(header.pageSize) + " is out of range for a file of " +
             std::to_string(fileSize) + " bytes");
    }
    return header;
}

}  // namespace sas::detail
