// Walks a data set's rows in file order, skipping deleted ones, holding one
// page and one row at a time. Values are decoded in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "sas/dataset.h"

namespace sas {

namespace detail {
class PageWalk;
}

class Cursor {
  public:
    explicit Cursor(const DataSet& dataSet);
    ~Cursor();
    Cursor(Cursor&&) noexcept;
    Cursor& operator=(Cursor&&) noexcept;

    // Moves onto the next row: the first call onto the first row. False after
    // the last, and at once for a data set without columns, which holds no
    // values. Throws FormatError when the file is damaged, also when the pages
    // mark another number of rows deleted than announced (found on the way to
    // the last row, before it is delivered).
    bool Next();

    // The current row's value of a numeric column; false when it is missing.
    bool Number(std::size_t column, double& out) const;
    // The current row's text of a character column, raw bytes in the file's
    // encoding, trailing blanks and NULs removed.
    std::string_view Text(std::size_t column) const;

  private:
    void RequireAnnouncedDeletions();
    [[noreturn]] void FailDeletions() const;

    struct Field {
        std::uint32_t offset;
        std::uint32_t length;
    };
    std::shared_ptr<const detail::DataSetState> state_;
    std::unique_ptr<detail::PageWalk> walk_;
    std::vector<Field> fields_;
    const std::uint8_t* row_ = nullptr;
    bool little_ = true;
    std::uint64_t delivered_ = 0;
    std::uint64_t physical_ = 0;
    std::uint64_t deletedFound_ = 0;
    bool checkedDeletions_ = false;
    std::vector<std::uint8_t> lastRow_;
};

}  // namespace sas
