#include "page_walk.h"

#include <exception>

namespace sas::detail {

PageWalk::PageWalk(std::shared_ptr<const DataSetState> state)
    : state_(state), rowLength_(state->metadata.rowLength), pages_(std::move(state)) {}

const std::uint8_t* PageWalk::BeginRun(const std::uint8_t* first, std::size_t count) {
    plainNext_ = first + rowLength_;
    plainEnd_ = first + count * rowLength_;
    return first;
}

const std::uint8_t* PageWalk::Advance(bool& deleted) {
    deleted = false;
    if (const std::uint8_t* row = NextPlainRow()) return row;
    for (;;) {
        if (page_ == nullptr) {
            page_ = pages_.Next();
            if (page_ == nullptr) return nullptr;
            nextRowSubheader_ = 0;
            areaRow_ = 0;
        }
        const PreparedPage& page = *page_;
        if (page.failure) std::rethrow_exception(page.failure);
        if (nextRowSubheader_ < page.decodedRows) {
            const std::size_t first = nextRowSubheader_;
            nextRowSubheader_ = page.decodedRows;
            return BeginRun(page.decoded.data() + first * rowLength_, page.decodedRows - first);
        }
        if (nextRowSubheader_ < page.rowSubheaders.size()) {
            row_.resize(rowLength_);  // only rows the page could not decode ahead need it
            return RowOf(*state_, page, page.rowSubheaders[nextRowSubheader_++], row_);
        }
        if (areaRow_ < page.areaRows) {
            const std::size_t index = areaRow_++;
            const std::uint8_t* row = page.bytes.data() + page.areaStart + index * rowLength_;
            if (page.deletedFlags) {
                deleted = (page.deletedFlags[index / 8] >> (7 - index % 8)) & 1;
                return row;
            }
            areaRow_ = page.areaRows;
            return BeginRun(row, page.areaRows - index);
        }
        page_ = nullptr;
    }
}

}  // namespace sas::detail
