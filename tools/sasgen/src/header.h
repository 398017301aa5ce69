// The file header: identification, encoding, page geometry and timestamps.
#pragma once

#include <cstdint>
#include <vector>

#include "sasgen/writer.h"

namespace sasgen {

inline constexpr std::size_t kHeaderPageCountField = 208;

std::vector<std::uint8_t> render_header(const Options& options, std::uint32_t page_size, std::uint64_t page_count);

}  // namespace sasgen
