// Pages read in file order through larger reads come out as the source holds
// them, wherever they fall across the larger reads' ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "page_reads.h"
#include "source.h"

namespace {

TEST(PageReads, GiveEveryPageAsTheSourceHoldsIt) {
    // Not a multiple of any page size, so the last larger read is short.
    std::vector<std::uint8_t> bytes((1u << 20) + 777);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 ^ i >> 9);
    const auto source = sas::detail::MemorySource(bytes);
    // Small pages read through larger reads, a page size that divides no read,
    // and pages large enough to be read alone; each after a header of 1 KiB.
    for (const std::size_t pageSize : {4096u, 1000u, 65536u}) {
        sas::detail::PageReads reads(*source, pageSize);
        std::vector<std::uint8_t> page(pageSize);
        for (std::uint64_t offset = 1024; offset + pageSize <= bytes.size(); offset += pageSize) {
            std::fill(page.begin(), page.end(), 0);
            reads.Read(offset, page);
            ASSERT_TRUE(std::equal(page.begin(), page.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset)))
                << "pages of " << pageSize << " bytes, the page at " << offset;
        }
    }
}

}  // namespace
