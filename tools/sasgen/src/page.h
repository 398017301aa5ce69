// One page being filled: subheader pointers from the head, subheaders from the end, rows after the pointers.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sasgen {

class Page {
  public:
    explicit Page(std::uint32_t size);

    void reset(std::uint16_t type);
    bool fits_subheader(std::size_t length) const;
    // Returns the subheader's offset in the page.
    std::size_t add_subheader(std::span<const std::uint8_t> bytes, std::uint8_t compression, std::uint8_t type);
    // A pointer at bytes already on the page (or anywhere, for hostile files).
    void add_pointer(std::size_t offset, std::size_t length, std::uint8_t compression, std::uint8_t type);

    // Rows follow the last pointer; the caller stops at the capacity it planned.
    void add_row(std::span<const std::uint8_t> row);
    std::size_t rows() const { return rows_; }
    std::size_t subheaders() const { return pointers_; }

    // The finished page, block and subheader counts filled in.
    std::span<const std::uint8_t> bytes();

  private:
    std::vector<std::uint8_t> bytes_;
    std::uint16_t type_ = 0;
    std::size_t pointers_ = 0;
    std::size_t rows_ = 0;
    std::size_t subheader_start_;  // lowest byte used by subheaders
};

}  // namespace sasgen
