#include "page_supply.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "sas/format_error.h"

namespace sas::detail {
namespace {

// Pages kept ahead: about this many bytes of them, decoded rows included.
// Pages of 4 KiB (ReadStat's) fit 128: at 16 the two threads woke each other
// every 8 pages (9,395 futex calls for rs1m, where 426 did at 256 when each
// side woke the other); at 256 the thread's first pass over its places, each
// touched for the first time, held the walk up 1.5 ms longer (bench/sas's
// sas_provider_read on 100,000 rows of ReadStat's benchmark data set: 12.7 ms
// from open to close, where 14.2), for 512 KiB more memory.
constexpr std::uint64_t kBytesAhead = 2u << 20;
constexpr std::uint64_t kMostPagesAhead = 128;
// Half the pages kept ahead last the walk 0.5 ms or more on the benchmark's
// data sets: the thread, looking this often, resumes well before the walk
// could catch up.
constexpr std::chrono::microseconds kFreePagesLook{100};
// The most the thread reads at once: ReadStat's pages of 4 KiB took a system
// call each, a quarter of the time that reading every value of such a file
// takes (22,731 calls for rs1m).
constexpr std::size_t kBytesRead = 256 * 1024;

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
PageSupply::PageSupply(std::shared_ptr<const DataSetState> state) : state_(std::move(state)) {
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
        stopping_.store(true, std::memory_order_relaxed);
    }
    stopped_.notify_one();
    thread_.join();
}

// The walk's thread makes no system call while the thread keeps ahead of it:
// it hands pages back through a counter, and the thread looks for free pages
// every kFreePagesLook while it has none, never woken for them (woken, each
// wake cost the walk a system call, and taking a lock with each page made the
// two threads contend for it: 2 to 3% of the walk's time on rs1m).
const PreparedPage* PageSupply::Next() {
    const std::uint64_t count = state_->pageCount;
    if (taken_ >= count) return nullptr;
    if (!thread_.joinable()) {
        givenBackCount_.store(taken_, std::memory_order_relaxed);
        const std::uint64_t index = taken_++;
        if (index >= readEnd_) ReadAhead(index);
        PreparedPage& page = pages_[index % pages_.size()];
        PreparePage(*state_, index, page, index < readEnd_);
        return &page;
    }
    givenBackCount_.store(taken_, std::memory_order_release);
    if (preparedCount_.load(std::memory_order_acquire) <= taken_) [[unlikely]]
        AwaitPrepared();
    return &pages_[taken_++ % pages_.size()];
}

// The pages from index on that have free places one after another, up to
// kBytesRead of them, in one read straight into those places. Read first
// into a buffer of their own, they were copied page by page into their
// places: a fifth of the thread's time on rs1m, and 320 KiB more memory at
// the peak (4.6 MiB where 4.3). The first page is read alone, so that the
// walk can begin. A read that fails leaves each page to be read alone, to
// say what failed where.
void PageSupply::ReadAhead(std::uint64_t index) {
    const std::size_t pageSize = state_->header.pageSize;
    const std::size_t slot = static_cast<std::size_t>(index % pages_.size());
    const std::uint64_t free = givenBackCount_.load(std::memory_order_acquire) + pages_.size() - index;
    const std::uint64_t pages = index == 0
                                    ? 1
                                    : std::min<std::uint64_t>({std::max<std::size_t>(1, kBytesRead / pageSize),
                                                               pages_.size() - slot, free, state_->pageCount - index});
    try {
        state_->source->Read(state_->PageOffset(index),
                             pageBytes_.Bytes().subspan(slot * pageSize, static_cast<std::size_t>(pages) * pageSize));
        readEnd_ = index + pages;
    } catch (const FormatError&) {
        readEnd_ = index;
    }
}

// A walk that ran out sleeps for one page the first time, twice as many each
// time after, up to half the pages kept: a thread that falls behind now and
// then (at the start, or put off the processor) holds the walk up no longer
// than it must, and one that stays behind (decompressing) wakes it seldom.
// Sleeping for half the pages each time, the walk stood still at the start of
// rs1m until 129 pages were in, while the thread's first touch of each page's
// memory made it slower than the walk.
void PageSupply::AwaitPrepared() {
    const std::uint64_t wanted = std::min<std::uint64_t>(state_->pageCount, taken_ + walkStep_);
    walkStep_ = std::min<std::uint64_t>(2 * walkStep_, std::max<std::size_t>(1, pages_.size() / 2));
    std::unique_lock lock(mutex_);
    // The thread stores its count, then reads this; the walk stores this, then
    // reads the count: one of the two sees the other's store.
    walkWaitsFor_.store(wanted, std::memory_order_seq_cst);
    prepared_.wait(lock, [&] { return preparedCount_.load(std::memory_order_seq_cst) >= wanted; });
    walkWaitsFor_.store(0, std::memory_order_relaxed);
}

// Fills each page once the walk has given back the one it held, so the
// walk's own page is never written under it. The first page's bytes are
// populated before it is read, the others' once it is out, as many as the
// data set has pages for.
void PageSupply::PrepareAhead() {
    const std::size_t pageSize = state_->header.pageSize;
    pageBytes_.Populate(0, pageSize);
    for (std::uint64_t index = 0; index < state_->pageCount; ++index) {
        if (index - givenBackCount_.load(std::memory_order_acquire) >= pages_.size()) {
            std::unique_lock lock(mutex_);
            while (!stopping_.load(std::memory_order_relaxed) && !ThreadMayResume(index))
                stopped_.wait_for(lock, kFreePagesLook);
        }
        if (stopping_.load(std::memory_order_relaxed)) return;
        if (index >= readEnd_) ReadAhead(index);
        PreparePage(*state_, index, pages_[index % pages_.size()], index < readEnd_);
        preparedCount_.store(index + 1, std::memory_order_seq_cst);
        const std::uint64_t wanted = walkWaitsFor_.load(std::memory_order_seq_cst);
        if (wanted != 0 && index + 1 >= wanted) {
            // Under the lock, so that the walk is either asleep or yet to look at the count.
            const std::lock_guard lock(mutex_);
            prepared_.notify_one();
        }
        if (index == 0) {
            const std::size_t slots =
                static_cast<std::size_t>(std::min<std::uint64_t>(pages_.size(), state_->pageCount));
            pageBytes_.Populate(pageSize, (slots - 1) * pageSize);
        }
    }
}

}  // namespace sas::detail
