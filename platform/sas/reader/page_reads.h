// A data set's pages read in file order, many small pages to one read of the
// source: ReadStat writes pages of 4 KiB, and a system call for each took a
// quarter of the time that reading every value of such a file takes
// (22,731 calls for rs1m).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "populated_bytes.h"
#include "source.h"

namespace sas::detail {

class PageReads {
  public:
    PageReads(const Source& source, std::size_t pageSize);

    // Fills out from offset as Source::Read does, failing with its messages:
    // a range a larger read cannot give is read alone.
    void Read(std::uint64_t offset, std::span<std::uint8_t> out);

  private:
    const Source& source_;
    PopulatedBytes held_;  // none where pages are large enough to read alone
    std::uint64_t heldOffset_ = 0;
    std::size_t heldSize_ = 0;
};

}  // namespace sas::detail
