// One page: its type, its block and subheader counts, its subheader pointers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"
#include "header.h"

namespace sas::detail {

enum class PageKind { Meta, Data, Mix, Amd, Other };

struct Page {
    std::uint16_t type = 0;
    PageKind kind = PageKind::Other;
    std::uint16_t blockCount = 0;
    std::uint16_t subheaderCount = 0;
    Bytes bytes;

    bool HasSubheaders() const { return kind == PageKind::Meta || kind == PageKind::Mix || kind == PageKind::Amd; }
    bool HasRowArea() const { return kind == PageKind::Data || kind == PageKind::Mix; }
    // Pages that carry a deleted-row bitmap for their uncompressed rows.
    bool HasDeletedFlags() const { return (type & 0x0080) != 0; }
};

struct SubheaderPointer {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::uint8_t compression = 0;
    std::uint8_t type = 0;
};

// Pointer compression values.
inline constexpr std::uint8_t kCompressionNone = 0;
inline constexpr std::uint8_t kCompressionSkip = 1;  // a bit: truncated, deleted
inline constexpr std::uint8_t kCompressionRow = 4;

// where: "page 3 of cars.sas7bdat", for messages.
Page ParsePage(Bytes bytes, const Header& header, const std::string& where);
// Checked against the page; throws FormatError when it points outside.
SubheaderPointer PointerAt(const Page& page, const Header& header, std::size_t index, const std::string& where);
// Every pointer of the page, each checked, into out (room kept between pages).
void ReadPointers(const Page& page, const Header& header, const std::string& where, std::vector<SubheaderPointer>& out);
// Where uncompressed rows start on a page of kind Data or Mix: after the pointers, on
// an 8-byte boundary unless the writer did not align them.
std::size_t RowAreaStart(const Page& page, const Header& header);

}  // namespace sas::detail
