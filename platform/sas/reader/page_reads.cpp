#include "page_reads.h"

#include <algorithm>
#include <cstring>

#include "sas/format_error.h"

namespace sas::detail {
namespace {

// Pages of a quarter of this or more are read one by one.
constexpr std::size_t kReadSize = 256 * 1024;

}  // namespace

PageReads::PageReads(const Source& source, std::size_t pageSize) : source_(source) {
    if (pageSize >= kReadSize / 4) return;
    held_ = PopulatedBytes(kReadSize);
    held_.Populate(0, kReadSize);
}

void PageReads::Read(std::uint64_t offset, std::span<std::uint8_t> out) {
    const std::span<std::uint8_t> held = held_.Bytes();
    const auto holds = [&] { return offset >= heldOffset_ && offset - heldOffset_ + out.size() <= heldSize_; };
    if (!holds() && !held.empty() && offset < source_.Size()) {
        heldOffset_ = offset;
        heldSize_ = static_cast<std::size_t>(std::min<std::uint64_t>(held.size(), source_.Size() - offset));
        try {
            source_.Read(offset, held.first(heldSize_));
        } catch (const FormatError&) {
            heldSize_ = 0;  // the page alone says what failed, and where
        }
    }
    if (holds()) {
        std::memcpy(out.data(), held.data() + (offset - heldOffset_), out.size());
        return;
    }
    source_.Read(offset, out);
}

}  // namespace sas::detail
