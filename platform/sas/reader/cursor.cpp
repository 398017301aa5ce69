#include "sas/cursor.h"

#include <bit>
#include <cstdint>
#include <limits>

#include "dataset_state.h"
#include "numbers.h"
#include "page_walk.h"

namespace sas {

Cursor::Cursor(const DataSet& dataSet)
    : state_(dataSet.state_),
      little_(dataSet.state_->header.little),
      nativeOrder_(little_ == (std::endian::native == std::endian::little)) {
    if (!state_->metadata.columns.empty()) walk_ = std::make_unique<detail::PageWalk>(*state_);
    for (const Column& column : state_->metadata.columns) fields_.push_back({column.offset, column.length});
}

Cursor::~Cursor() = default;
Cursor::Cursor(Cursor&&) noexcept = default;
Cursor& Cursor::operator=(Cursor&&) noexcept = default;

bool Cursor::Next() {
    const detail::Metadata& m = state_->metadata;
    if (fields_.empty() || delivered_ >= m.totalRows - m.deletedRows) {
        row_ = nullptr;
        return false;
    }
    for (;;) {
        const std::uint8_t* row = nullptr;
        bool deleted = false;
        if (physical_ < m.totalRows) row = walk_->Advance(deleted);
        if (!row) {
            throw FormatError(state_->displayName + ": the rows end after " + std::to_string(delivered_) + " of the " +
                              std::to_string(m.totalRows - m.deletedRows) + " the file announces");
        }
        ++physical_;
        if (deleted) continue;
        row_ = row;
        ++delivered_;
        return true;
    }
}

std::uint64_t Cursor::WidenedBits(const Field& field) const {
    double value = std::numeric_limits<double>::quiet_NaN();
    detail::DecodeNumber(row_ + field.offset, field.length, little_, value);
    return std::bit_cast<std::uint64_t>(value);
}

}  // namespace sas
