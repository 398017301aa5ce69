// Steps through the physical rows of a data set, page by page: rows held in
// subheaders first (decompressed when they are), then the page's row area.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dataset_state.h"
#include "disjoint_subheaders.h"
#include "page.h"
#include "subheaders.h"

namespace sas::detail {

class PageWalk {
  public:
    explicit PageWalk(const DataSetState& state);

    // The next physical row (rowLength bytes), or null when the pages end.
    // deleted tells whether the page marks the row deleted.
    const std::uint8_t* Advance(bool& deleted);
    // The next row of the loaded page's row area when Advance would give it
    // with nothing else to do (no subheader left to look at, no deleted flags):
    // inline, for the cursor's usual row; null sends the caller to Advance.
    const std::uint8_t* NextAreaRow() {
        if (areaRow_ >= plainAreaEnd_) return nullptr;
        return page_.data() + areaStart_ + areaRow_++ * rowLength_;
    }

  private:
    void LoadPage();
    void FindDeletedFlags();
    const std::uint8_t* DecodeSubheaderRow(const SubheaderPointer& pointer);

    const DataSetState& state_;
    PointerPlace describedBy_;
    std::vector<std::uint8_t> page_;
    std::vector<std::uint8_t> row_;
    std::vector<SubheaderPointer> pointers_;  // the loaded page's
    std::vector<SubheaderSpan> spans_;
    Page view_;
    bool loaded_ = false;
    std::uint64_t pageIndex_ = 0;  // the page after the loaded one
    std::string where_;            // the loaded page, for messages
    std::size_t nextPointer_ = 0;
    std::size_t areaStart_ = 0;
    std::size_t areaRows_ = 0;
    std::size_t areaRow_ = 0;
    // The row area's end once Advance has reached it on a page without
    // deleted flags, else 0: the rows NextAreaRow may hand out.
    std::size_t plainAreaEnd_ = 0;
    std::size_t rowLength_;
    const std::uint8_t* deletedFlags_ = nullptr;
};

}  // namespace sas::detail
