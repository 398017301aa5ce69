// Decides which metadata subheaders go on which meta page, and renders them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "row_encoder.h"
#include "sasgen/writer.h"
#include "subheaders.h"

namespace sasgen {

struct MetaPlan {
    std::vector<std::vector<Subheader>> pages;  // in pointer order; the row size subheader comes first
    RowSizeFields row_size;                     // rendered on page 1; rows and pages are patched later
    std::uint64_t mix_page_rows = 0;            // rows that fit after the metadata on the last meta page
};

// Smallest page that holds the largest fixed subheader and one row, in whole KiB.
std::uint32_t choose_page_size(std::uint32_t wanted, std::size_t row_length, bool compressed);

MetaPlan plan_metadata(std::span<const Column> columns, const RowEncoder& rows, const Options& options,
                       std::uint32_t page_size);

}  // namespace sasgen
