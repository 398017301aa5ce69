// What an open data set shares with its cursors.
#pragma once

#include <memory>
#include <string>

#include "header.h"
#include "sas/encoding.h"
#include "source.h"
#include "subheaders.h"

namespace sas::detail {

struct DataSetState {
    std::string displayName;
    std::unique_ptr<Source> source;
    Header header;
    std::uint64_t pageCount = 0;  // pages the file really holds
    Metadata metadata;
    Encoding encoding;

    std::string Where(std::uint64_t page) const { return "page " + std::to_string(page + 1) + " of " + displayName; }
    std::uint64_t PageOffset(std::uint64_t page) const {
        return header.headerLength + page * std::uint64_t{header.pageSize};
    }
};

}  // namespace sas::detail
