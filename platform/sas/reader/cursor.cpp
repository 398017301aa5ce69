#include "sas/cursor.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "dataset_state.h"
#include "numbers.h"
#include "page_walk.h"

namespace sas {

Cursor::Cursor(const DataSet& dataSet)
    : state_(dataSet.state_),
      rowLength_(dataSet.state_->metadata.rowLength),
      little_(dataSet.state_->header.little),
      nativeOrder_(little_ == (std::endian::native == std::endian::little)) {
    if (!state_->metadata.columns.empty()) walk_ = std::make_unique<detail::PageWalk>(state_);
    for (const Column& column : state_->metadata.columns) fields_.push_back({column.offset, column.length});
}

Cursor::~Cursor() = default;
Cursor::Cursor(Cursor&&) noexcept = default;
Cursor& Cursor::operator=(Cursor&&) noexcept = default;

bool Cursor::NextSlowly() {
    const detail::Metadata& m = state_->metadata;
    if (fields_.empty()) return false;
    if (delivered_ >= m.totalRows - m.deletedRows) {
        row_ = nullptr;
        if (!checkedDeletions_) {
            checkedDeletions_ = true;
            RequireAnnouncedDeletions();
        }
        return false;
    }
    for (;;) {
        const std::uint8_t* row = nullptr;
        bool deleted = false;
        if (physical_ < m.totalRows) row = walk_->Advance(deleted);
        if (!row) {
            if (physical_ == m.totalRows) FailDeletions();
            throw FormatError(state_->displayName + ": the rows end after " + std::to_string(delivered_) + " of the " +
                              std::to_string(m.totalRows - m.deletedRows) + " the file announces");
        }
        ++physical_;
        if (deleted) {
            ++deletedFound_;
            continue;
        }
        row_ = row;
        if (++delivered_ == m.totalRows - m.deletedRows) {
            // Before the last row is read, so that a failure still stops the answer:
            // the walk ahead may load another page over it, so it is kept apart.
            lastRow_.assign(row, row + m.rowLength);
            row_ = lastRow_.data();
            checkedDeletions_ = true;
            RequireAnnouncedDeletions();
            return true;
        }
        // The rest of the walk's run for Next, short of the last row to deliver
        // and of the file's last row, counted now: nothing reads the counts
        // before the run is out.
        const std::uint64_t physicalLeft = m.totalRows - physical_;
        quickRows_ = walk_->TakePlainRows(
            std::min(m.totalRows - m.deletedRows - delivered_ - 1, physicalLeft == 0 ? 0 : physicalLeft - 1));
        physical_ += quickRows_;
        delivered_ += quickRows_;
        return true;
    }
}

// Rows after the last one delivered must all be marked deleted: one that is
// not would be a row of the file that the answer leaves out. Rows the pages
// lack are no such row (a compressed file drops the pointers of deleted ones).
void Cursor::RequireAnnouncedDeletions() {
    const detail::Metadata& m = state_->metadata;
    bool unmarked = false;
    while (physical_ < m.totalRows) {
        bool deleted = false;
        if (!walk_->Advance(deleted)) break;
        ++physical_;
        if (deleted) {
            ++deletedFound_;
        } else {
            unmarked = true;
        }
    }
    if (unmarked) FailDeletions();
}

void Cursor::FailDeletions() const {
    const detail::Metadata& m = state_->metadata;
    throw FormatError(state_->displayName + ": the row size subheader announces " + std::to_string(m.deletedRows) +
                      " deleted rows of " + std::to_string(m.totalRows) + ", the pages mark " +
                      std::to_string(deletedFound_) + " deleted");
}

std::uint64_t Cursor::WidenedBits(const Field& field) const {
    double value = std::numeric_limits<double>::quiet_NaN();
    detail::DecodeNumber(row_ + field.offset, field.length, little_, value);
    return std::bit_cast<std::uint64_t>(value);
}

}  // namespace sas
