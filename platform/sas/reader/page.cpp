#include "page.h"

#include <algorithm>

#include "sas/format_error.h"

namespace sas::detail {
namespace {

constexpr std::string_view kStatTransferRelease = "9.0000M0";

PageKind KindOf(std::uint16_t type) {
    if (type & 0x8000) return PageKind::Other;  // compression tables: nothing to read
    if (type & 0x0100) return PageKind::Data;
    if (type & 0x0200) return PageKind::Mix;
    if (type & 0x0400) return PageKind::Amd;
    if ((type & 0x0F00) == 0) return PageKind::Meta;  // also 0x4000, a later meta page
    return PageKind::Other;
}

}  // namespace

Page ParsePage(Bytes bytes, const Header& header, const std::string& where) {
    const std::size_t at = header.wide ? 32 : 16;
    Page page;
    page.bytes = bytes;
    page.type = Load16(&bytes[at], header.little);
    page.kind = KindOf(page.type);
    page.blockCount = Load16(&bytes[at + 2], header.little);
    page.subheaderCount = page.HasSubheaders() ? Load16(&bytes[at + 4], header.little) : 0;
    const std::uint64_t pointersEnd =
        header.PageHeaderSize() + std::uint64_t{page.subheaderCount} * header.PointerSize();
    if (pointersEnd > bytes.size()) {
        throw FormatError(where + ": " + std::to_string(page.subheaderCount) +
                          " subheader pointers do not fit the page (page size " + std::to_string(bytes.size()) + ")");
    }
    return page;
}

SubheaderPointer PointerAt(const Page& page, const Header& header, std::size_t index, const std::string& where) {
    const std::uint8_t* p = &page.bytes[header.PageHeaderSize() + index * header.PointerSize()];
    const std::size_t word = header.WordSize();
    SubheaderPointer pointer;
    pointer.offset = LoadUnsigned(p, word, header.little);
    pointer.length = LoadUnsigned(p + word, word, header.little);
    pointer.compression = p[2 * word];
    pointer.type = p[2 * word + 1];
    if (pointer.length != 0 && !Fits(page.bytes, pointer.offset, pointer.length)) {
        throw FormatError(where + ": subheader pointer " + std::to_string(index + 1) +
                          " points past the page (offset " + std::to_string(pointer.offset) + ", length " +
                          std::to_string(pointer.length) + ", page size " + std::to_string(page.bytes.size()) + ")");
    }
    return pointer;
}

void ReadPointers(const Page& page, const Header& header, const std::string& where,
                  std::vector<SubheaderPointer>& out) {
    out.clear();
    for (std::size_t i = 0; i < page.subheaderCount; ++i) out.push_back(PointerAt(page, header, i, where));
}

// SAS starts rows at the first 8-byte boundary after the pointers. Stat/Transfer
// (release "9.0000M0") starts them right after the pointers, unless the 4 bytes
// before the boundary are zeros or blanks, the pad its other files leave.
std::size_t RowAreaStart(const Page& page, const Header& header) {
    const std::size_t pointersEnd = header.PageHeaderSize() + std::size_t{page.subheaderCount} * header.PointerSize();
    const std::size_t aligned = (pointersEnd + 7) / 8 * 8;
    if (aligned == pointersEnd || header.release != kStatTransferRelease || aligned > page.bytes.size()) return aligned;
    const Bytes pad = page.bytes.subspan(pointersEnd, aligned - pointersEnd);
    const auto all = [&](std::uint8_t byte) {
        return std::all_of(pad.begin(), pad.end(), [&](auto b) { return b == byte; });
    };
    return all(0) || all(' ') ? aligned : pointersEnd;
}

}  // namespace sas::detail
