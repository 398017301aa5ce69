#include "prepared_page.h"

#include <algorithm>
#include <cstring>

#include "rdc.h"
#include "rle.h"
#include "sas/format_error.h"
#include "subheaders.h"

namespace sas::detail {
namespace {

// The flags, one bit per row slot, first row in the high bit, end where the
// row area ends: at the page's end, or where its subheaders begin.
const std::uint8_t* DeletedFlags(const DataSetState& state, const Page& view, const PreparedPage& page) {
    const std::size_t pageSize = page.bytes.size();
    std::size_t areaEnd = pageSize;
    std::size_t slots = 0;
    if (view.kind == PageKind::Data) {
        slots = 8 * (pageSize - state.header.PageHeaderSize()) / (1 + 8 * state.metadata.rowLength);
    } else {
        slots = static_cast<std::size_t>(std::min<std::uint64_t>(state.metadata.mixPageRows, pageSize));
        for (const SubheaderPointer& p : page.pointers) {
            if (p.length != 0) areaEnd = std::min<std::size_t>(areaEnd, p.offset);
        }
    }
    const std::size_t bytes = (slots + 7) / 8;
    const std::size_t rowsEnd = page.areaStart + page.areaRows * state.metadata.rowLength;
    if (slots < page.areaRows || bytes > areaEnd || areaEnd - bytes < rowsEnd) return nullptr;
    return page.bytes.data() + (areaEnd - bytes);
}

void Load(const DataSetState& state, std::uint64_t index, PreparedPage& page, bool read) {
    const Header& header = state.header;
    if (!read) state.source->Read(state.PageOffset(index), page.bytes);
    page.where = state.Where(index);
    const Page view = ParsePage(page.bytes, header, page.where);
    ReadPointers(view, header, page.where, page.pointers);
    RequireDisjointSubheaders(page.pointers, view, header, page.where, page.spans);
    for (std::size_t i = 0; i < page.pointers.size(); ++i) {
        const SubheaderPointer& pointer = page.pointers[i];
        const bool afterDescription = PointerPlace{index, i}.AtOrAfter(state.metadata.describedBy);
        const Bytes sub = view.bytes.subspan(pointer.offset, pointer.length);
        if (IsRowSubheader(pointer, sub, header, afterDescription)) page.rowSubheaders.push_back({pointer, i + 1});
    }
    if (!view.HasRowArea()) return;
    const std::uint64_t rowLength = state.metadata.rowLength;
    page.areaStart = RowAreaStart(view, header);
    page.areaRows = view.kind == PageKind::Data ? view.blockCount : std::max(0, view.blockCount - view.subheaderCount);
    if (page.areaStart > page.bytes.size() || page.areaRows * rowLength > page.bytes.size() - page.areaStart) {
        throw FormatError(page.where + ": " + std::to_string(page.areaRows) + " rows of " + std::to_string(rowLength) +
                          " bytes do not fit the page (page size " + std::to_string(page.bytes.size()) + ")");
    }
    if (view.HasDeletedFlags()) page.deletedFlags = DeletedFlags(state, view, page);
}

// Stops at a row that holds none: the walk decodes it again, and fails there.
void DecodeAhead(const DataSetState& state, PreparedPage& page) {
    const std::size_t rowLength = state.metadata.rowLength;
    const std::size_t rows = std::min(page.rowSubheaders.size(), DecodedRoom(page.bytes.size()) / rowLength);
    if (page.decoded.size() < rows * rowLength) page.decoded.resize(rows * rowLength);
    for (; page.decodedRows < rows; ++page.decodedRows) {
        std::uint8_t* out = page.decoded.data() + page.decodedRows * rowLength;
        try {
            const std::uint8_t* row = RowOf(state, page, page.rowSubheaders[page.decodedRows], {out, rowLength});
            if (row != out) std::memcpy(out, row, rowLength);
        } catch (const FormatError&) {
            return;
        }
    }
}

}  // namespace

void PreparePage(const DataSetState& state, std::uint64_t index, PreparedPage& page, bool read) {
    page.failure = nullptr;
    page.rowSubheaders.clear();
    page.decodedRows = 0;
    page.areaStart = 0;
    page.areaRows = 0;
    page.deletedFlags = nullptr;
    try {
        Load(state, index, page, read);
        DecodeAhead(state, page);
    } catch (...) {
        page.failure = std::current_exception();
    }
}

const std::uint8_t* RowOf(const DataSetState& state, const PreparedPage& page, const RowSubheader& subheader,
                          std::span<std::uint8_t> room) {
    const SubheaderPointer& pointer = subheader.pointer;
    const Bytes in(page.bytes.data() + pointer.offset, pointer.length);
    const std::size_t rowLength = state.metadata.rowLength;
    if (pointer.compression != kCompressionRow || pointer.length >= rowLength) {
        if (pointer.length < rowLength) {
            throw FormatError(page.where + ": row subheader " + std::to_string(subheader.number) + " holds " +
                              std::to_string(pointer.length) + " bytes, rows have " + std::to_string(rowLength));
        }
        return in.data();
    }
    DecodeResult result;
    switch (state.metadata.compression) {
        case Compression::Rle: result = RleDecompress(in, room); break;
        case Compression::Rdc: result = RdcDecompress(in, room); break;
        case Compression::None: result.problem = "a compressed row in a file that names no compression"; break;
    }
    if (!result.problem && result.produced != rowLength)
        result.problem = "a compressed row ends short of the row length";
    if (result.problem) {
        throw FormatError(page.where + ", row subheader " + std::to_string(subheader.number) + ": " + result.problem +
                          " (" + std::to_string(result.produced) + " of " + std::to_string(rowLength) + " bytes)");
    }
    return room.data();
}

}  // namespace sas::detail
