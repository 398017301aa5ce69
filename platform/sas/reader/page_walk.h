// Steps through the physical rows of a data set, page by page: rows held in
// subheaders first (decompressed when they are), then the page's row area.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "dataset_state.h"
#include "page_supply.h"
#include "prepared_page.h"

namespace sas::detail {

class PageWalk {
  public:
    explicit PageWalk(std::shared_ptr<const DataSetState> state);

    // The next physical row (rowLength bytes), or null when the pages end.
    // deleted tells whether the page marks the row deleted.
    const std::uint8_t* Advance(bool& deleted);
    // Up to most rows of the run Advance has begun (decoded rows, or a row
    // area without deleted flags), taken at once: they follow the row it gave
    // last, rowLength bytes apart, and stay where they are until Advance is
    // called again. For the cursor, which hands them out itself.
    std::uint64_t TakePlainRows(std::uint64_t most) {
        const std::uint64_t taken = std::min<std::uint64_t>(most, (plainEnd_ - plainNext_) / rowLength_);
        plainNext_ += taken * rowLength_;
        return taken;
    }

  private:
    // The next row of that run, or null at its end.
    const std::uint8_t* NextPlainRow() {
        if (plainNext_ == plainEnd_) return nullptr;
        const std::uint8_t* row = plainNext_;
        plainNext_ += rowLength_;
        return row;
    }
    // Hands out first and makes the count - 1 rows after it the run.
    const std::uint8_t* BeginRun(const std::uint8_t* first, std::size_t count);

    std::shared_ptr<const DataSetState> state_;
    std::size_t rowLength_;
    PageSupply pages_;
    const PreparedPage* page_ = nullptr;  // the page being walked
    std::size_t nextRowSubheader_ = 0;
    std::size_t areaRow_ = 0;
    const std::uint8_t* plainNext_ = nullptr;
    const std::uint8_t* plainEnd_ = nullptr;
    std::vector<std::uint8_t> row_;  // a row decompressed here
};

}  // namespace sas::detail
