// Lays one row of values out as the fixed-width record the data pages hold.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sasgen/writer.h"

namespace sasgen {

class RowEncoder {
  public:
    // Checks the column list; throws WriteError naming the first bad column.
    explicit RowEncoder(std::span<const Column> columns);

    std::size_t row_length() const { return row_length_; }
    std::uint64_t offset(std::size_t column) const { return offsets_[column]; }

    // row_number counts from 1 and only serves error messages.
    void encode(std::span<const Value> row, std::uint64_t row_number, std::span<std::uint8_t> out) const;

  private:
    std::span<const Column> columns_;
    std::vector<std::uint64_t> offsets_;
    std::size_t row_length_ = 0;
};

// The 8 bytes SAS stores for a missing number of the given kind.
std::uint64_t missing_bits(MissingNumber missing);

}  // namespace sasgen
