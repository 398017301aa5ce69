#include "page_supply.h"

#include <algorithm>
#include <system_error>

namespace sas::detail {
namespace {

// Pages kept ahead: about this many bytes of them, decoded rows included.
// Pages of 4 KiB (ReadStat's) fit 256: at 16 the two threads woke each other
// every 8 pages, 9,395 futex calls for rs1m where 426 do now.
constexpr std::uint64_t kBytesAhead = 2u << 20;
constexpr std::uint64_t kMostPagesAhead = 256;

// A page's decoded rows take up to DecodedRoom; in a file that names no
// compression, only rows stored as they are, in no more bytes than the page.
std::size_t PagesAhead(const DataSetState& state) {
    const std::uint64_t pageSize = state.header.pageSize;
    const std::uint64_t decoded = state.metadata.compression == Compression::None ? pageSize : DecodedRoom(pageSize);
    const std::uint64_t pageCost = pageSize + decoded;
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(kBytesAhead / pageCost, 2, kMostPagesAhead));
}

}  // namespace

// The first page is wanted at once, so a data set of one page has nothing to
// read ahead and starts no thread; nor does a process that cannot start one.
PageSupply::PageSupply(std::shared_ptr<const DataSetState> state)
    : state_(std::move(state)), reads_(*state_->source, state_->header.pageSize) {
    const std::size_t pageSize = state_->header.pageSize;
    pages_.resize(state_->pageCount < 2 ? 1 : PagesAhead(*state_));
    pageBytes_ = PopulatedBytes(pages_.size() * pageSize);
    for (std::size_t i = 0; i < pages_.size(); ++i)
        pages_[i].bytes = pageBytes_.Bytes().subspan(i * pageSize, pageSize);
    if (pages_.size() == 1) return;
    try {
        thread_ = std::thread(&PageSupply::PrepareAhead, this);
    } catch (const std::system_error&) {
    }
}

PageSupply::~PageSupply() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    givenBack_.notify_one();
    thread_.join();
}

// Each side wakes the other only once half the pages are free or ready, not
// for every page: a wake costs a switch of threads (rs1m's 4,096 pages of
// 23 KB took 0.30 s of system time woken page by page, 0.08 s so, against
// 0.05 s with no thread). The first page is the exception: nothing can be
// read before it, and waiting for half the pages with it kept the open of a
// large data set waiting 3 to 5 ms, where it now takes 1 to 2.
const PreparedPage* PageSupply::Next() {
    const std::uint64_t count = state_->pageCount;
    if (taken_ >= count) return nullptr;
    if (!thread_.joinable()) {
        PreparePage(*state_, taken_++, reads_, pages_[0]);
        return &pages_[0];
    }
    std::unique_lock lock(mutex_);
    givenBackCount_ = taken_;
    if (threadWaits_ && ThreadMayResume(preparedCount_)) givenBack_.notify_one();
    if (preparedCount_ <= taken_) {
        walkWaitsFor_ = taken_ == 0 ? 1 : std::min<std::uint64_t>(count, taken_ + pages_.size() / 2);
        prepared_.wait(lock, [&] { return preparedCount_ >= walkWaitsFor_; });
        walkWaitsFor_ = 0;
    }
    return &pages_[taken_++ % pages_.size()];
}

// Fills each page once the walk has given back the one it held, so the
// walk's own page is never written under it. The first page's bytes are
// populated before it is read, the others' once it is out, as many as the
// data set has pages for.
void PageSupply::PrepareAhead() {
    const std::size_t pageSize = state_->header.pageSize;
    pageBytes_.Populate(0, pageSize);
    for (std::uint64_t index = 0; index < state_->pageCount; ++index) {
        {
            std::unique_lock lock(mutex_);
            if (index - givenBackCount_ >= pages_.size()) {
                threadWaits_ = true;
                givenBack_.wait(lock, [&] { return stopping_ || ThreadMayResume(index); });
                threadWaits_ = false;
            }
            if (stopping_) return;
        }
        PreparePage(*state_, index, reads_, pages_[index % pages_.size()]);
        {
            const std::lock_guard lock(mutex_);
            preparedCount_ = index + 1;
            if (walkWaitsFor_ != 0 && preparedCount_ >= walkWaitsFor_) prepared_.notify_one();
        }
        if (index == 0) {
            const std::size_t slots =
                static_cast<std::size_t>(std::min<std::uint64_t>(pages_.size(), state_->pageCount));
            pageBytes_.Populate(pageSize, (slots - 1) * pageSize);
        }
    }
}

}  // namespace sas::detail
