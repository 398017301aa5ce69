// Steps through the physical rows of a data set, page by page: rows held in
// subheaders first (decompressed when they are), then the page's row area.
#pragma once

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
    // The next row when Advance would give it with nothing else to do: a row
    // of a run Advance has begun, of decoded rows or of a row area without
    // deleted flags. Inline, for the cursor's usual row; null sends the
    // caller to Advance.
    const std::uint8_t* NextPlainRow() {
        if (plainNext_ == plainEnd_) return nullptr;
        const std::uint8_t* row = plainNext_;
        plainNext_ += rowLength_;
        return row;
    }

  private:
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
