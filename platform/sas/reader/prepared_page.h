// One page read and taken apart before the walk reaches it: checked, its row
// subheaders found and, within a fixed room, their rows decoded.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "dataset_state.h"
#include "disjoint_subheaders.h"
#include "page.h"

namespace sas::detail {

struct RowSubheader {
    SubheaderPointer pointer;
    std::size_t number = 0;  // its place among the page's pointers, from 1, for messages
};

struct PreparedPage {
    std::span<std::uint8_t> bytes;  // a page size of its owner's, filled by PreparePage
    std::string where;              // "page 3 of cars.sas7bdat"
    // Reading or checking the page failed: thrown when the walk reaches the
    // page, before any of its rows.
    std::exception_ptr failure;
    std::vector<RowSubheader> rowSubheaders;
    // The rows of the first decodedRows row subheaders, rowLength bytes each;
    // the walk decodes the others itself, and so meets a damaged row's failure.
    std::vector<std::uint8_t> decoded;
    std::size_t decodedRows = 0;
    std::size_t areaStart = 0;
    std::size_t areaRows = 0;
    const std::uint8_t* deletedFlags = nullptr;  // in bytes; null when the page has none
    // Room kept between pages.
    std::vector<SubheaderPointer> pointers;
    std::vector<SubheaderSpan> spans;
};

// The room for a page's decoded rows: four page sizes, 1 MiB at most, so that
// memory stays the same for any data set; the walk decodes the rows beyond it
// itself.
inline std::size_t DecodedRoom(std::size_t pageSize) {
    return std::min<std::size_t>(4 * pageSize, std::size_t{1} << 20);
}

// Reads page index into page, which may hold an earlier page, unless its
// bytes are there already (read), and takes it apart; a failure is kept in
// page.failure, never thrown.
void PreparePage(const DataSetState& state, std::uint64_t index, PreparedPage& page, bool read);

// The row a row subheader holds: in the page when it is stored as it is,
// else decompressed into room (rowLength bytes). Throws FormatError when it
// holds no row.
const std::uint8_t* RowOf(const DataSetState& state, const PreparedPage& page, const RowSubheader& subheader,
                          std::span<std::uint8_t> room);

}  // namespace sas::detail
