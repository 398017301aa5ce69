// Deterministic pseudo-random tables for benchmarks and wide-table fixtures, written as they are made.
#pragma once

#include <cstdint>
#include <filesystem>

#include "sasgen/writer.h"

namespace sasgen::cli {

// 10 columns (5 numeric, 5 text) by default; any other count makes a wide table of
// alternating numeric and 8-byte text columns C1..CN.
void write_bench(std::uint64_t rows, std::size_t columns, const Options& options, const std::filesystem::path& out);

}  // namespace sasgen::cli
