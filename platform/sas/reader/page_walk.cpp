#include "page_walk.h"

#include <algorithm>

#include "rdc.h"
#include "rle.h"
#include "sas/format_error.h"
#include "subheaders.h"

namespace sas::detail {

PageWalk::PageWalk(const DataSetState& state)
    : state_(state),
      describedBy_(state.metadata.describedBy),
      page_(state.header.pageSize),
      rowLength_(state.metadata.rowLength) {}

void PageWalk::LoadPage() {
    state_.source->Read(state_.PageOffset(pageIndex_), page_);
    where_ = state_.Where(pageIndex_);
    view_ = ParsePage(page_, state_.header, where_);
    ReadPointers(view_, state_.header, where_, pointers_);
    RequireDisjointSubheaders(pointers_, view_, state_.header, where_, spans_);
    ++pageIndex_;
    loaded_ = true;
    nextPointer_ = 0;
    areaRow_ = 0;
    areaRows_ = 0;
    plainAreaEnd_ = 0;
    deletedFlags_ = nullptr;
    if (!view_.HasRowArea()) return;
    const std::uint64_t rowLength = state_.metadata.rowLength;
    areaStart_ = RowAreaStart(view_, state_.header);
    areaRows_ = view_.kind == PageKind::Data ? view_.blockCount : std::max(0, view_.blockCount - view_.subheaderCount);
    if (areaStart_ > page_.size() || areaRows_ * rowLength > page_.size() - areaStart_) {
        throw FormatError(where_ + ": " + std::to_string(areaRows_) + " rows of " + std::to_string(rowLength) +
                          " bytes do not fit the page (page size " + std::to_string(page_.size()) + ")");
    }
    if (view_.HasDeletedFlags()) FindDeletedFlags();
}

// The flags, one bit per row slot, first row in the high bit, end where the
// row area ends: at the page's end, or where its subheaders begin.
void PageWalk::FindDeletedFlags() {
    const Header& header = state_.header;
    std::size_t areaEnd = page_.size();
    std::size_t slots = 0;
    if (view_.kind == PageKind::Data) {
        slots = 8 * (page_.size() - header.PageHeaderSize()) / (1 + 8 * state_.metadata.rowLength);
    } else {
        slots = static_cast<std::size_t>(std::min<std::uint64_t>(state_.metadata.mixPageRows, page_.size()));
        for (const SubheaderPointer& p : pointers_) {
            if (p.length != 0) areaEnd = std::min<std::size_t>(areaEnd, p.offset);
        }
    }
    const std::size_t bytes = (slots + 7) / 8;
    const std::size_t rowsEnd = areaStart_ + areaRows_ * state_.metadata.rowLength;
    if (slots < areaRows_ || bytes > areaEnd || areaEnd - bytes < rowsEnd) return;
    deletedFlags_ = page_.data() + (areaEnd - bytes);
}

const std::uint8_t* PageWalk::DecodeSubheaderRow(const SubheaderPointer& pointer) {
    const Bytes in(page_.data() + pointer.offset, pointer.length);
    const std::size_t rowLength = state_.metadata.rowLength;
    if (pointer.compression != kCompressionRow || pointer.length >= rowLength) {
        if (pointer.length < rowLength) {
            throw FormatError(where_ + ": row subheader " + std::to_string(nextPointer_) + " holds " +
                              std::to_string(pointer.length) + " bytes, rows have " + std::to_string(rowLength));
        }
        return in.data();
    }
    row_.resize(rowLength);  // only files with compressed rows need it
    DecodeResult result;
    switch (state_.metadata.compression) {
        case Compression::Rle: result = RleDecompress(in, row_); break;
        case Compression::Rdc: result = RdcDecompress(in, row_); break;
        case Compression::None: result.problem = "a compressed row in a file that names no compression"; break;
    }
    if (!result.problem && result.produced != rowLength)
        result.problem = "a compressed row ends short of the row length";
    if (result.problem) {
        throw FormatError(where_ + ", row subheader " + std::to_string(nextPointer_) + ": " + result.problem + " (" +
                          std::to_string(result.produced) + " of " + std::to_string(rowLength) + " bytes)");
    }
    return row_.data();
}

const std::uint8_t* PageWalk::Advance(bool& deleted) {
    deleted = false;
    for (;;) {
        if (!loaded_) {
            if (pageIndex_ >= state_.pageCount) return nullptr;
            LoadPage();
        }
        while (nextPointer_ < pointers_.size()) {
            const bool afterDescription = PointerPlace{pageIndex_ - 1, nextPointer_}.AtOrAfter(describedBy_);
            const SubheaderPointer& pointer = pointers_[nextPointer_++];
            const Bytes sub = view_.bytes.subspan(pointer.offset, pointer.length);
            if (IsRowSubheader(pointer, sub, state_.header, afterDescription)) return DecodeSubheaderRow(pointer);
        }
        if (areaRow_ < areaRows_) {
            const std::size_t index = areaRow_++;
            if (deletedFlags_)
                deleted = (deletedFlags_[index / 8] >> (7 - index % 8)) & 1;
            else
                plainAreaEnd_ = areaRows_;
            return page_.data() + areaStart_ + index * state_.metadata.rowLength;
        }
        loaded_ = false;
    }
}

}  // namespace sas::detail
