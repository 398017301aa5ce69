// CHAR compression (run-length encoding) of one row, as SAS writes with COMPRESS=CHAR.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sasgen {

// Replaces out with the compressed form of row.
void rle_compress(std::span<const std::uint8_t> row, std::vector<std::uint8_t>& out);

}  // namespace sasgen
