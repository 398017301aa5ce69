// Hands the walk a data set's pages in file order, prepared. A data set of
// more than one page has them prepared on a second thread, a few pages ahead
// of the walk, so that the walk's thread only hands out rows: bench/sas's
// sas_provider_read on 1,000,000 CHAR-compressed rows takes 0.35 s where it
// took 0.42 (on rsc1m 0.35 where 0.44), uncompressed ones a little less,
// within the noise (0.36 where 0.37), for about a tenth more CPU.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dataset_state.h"
#include "populated_bytes.h"
#include "prepared_page.h"

namespace sas::detail {

class PageSupply {
  public:
    explicit PageSupply(std::shared_ptr<const DataSetState> state);
    // Stops the thread between two pages and joins it.
    ~PageSupply();
    PageSupply(const PageSupply&) = delete;
    PageSupply& operator=(const PageSupply&) = delete;

    // The next page, null after the last. The page handed out before goes back
    // to be filled again: its rows are not read after this call.
    const PreparedPage* Next();

  private:
    void PrepareAhead();
    void ReadAhead(std::uint64_t index);
    void AwaitPrepared();
    // Whether the thread, stopped for want of a free page, may go on.
    bool ThreadMayResume(std::uint64_t index) const {
        return index - givenBackCount_.load(std::memory_order_acquire) <= pages_.size() / 2;
    }

    std::shared_ptr<const DataSetState> state_;
    PopulatedBytes pageBytes_;         // each page's bytes, one page size apiece
    std::uint64_t readEnd_ = 0;        // the pages before it are in their places; the thread's, or the walk's with none
    std::vector<PreparedPage> pages_;  // page i in pages_[i % size]
    std::uint64_t taken_ = 0;          // the walk's own
    std::uint64_t walkStep_ = 1;       // the walk's own: how many pages it waits for when it runs out
    std::atomic<std::uint64_t> preparedCount_{0};
    std::atomic<std::uint64_t> givenBackCount_{0};
    std::atomic<std::uint64_t> walkWaitsFor_{0};  // the count of prepared pages the walk sleeps for, or 0
    std::atomic<bool> stopping_{false};
    // For sleeping only: neither side takes it while the other is ahead.
    std::mutex mutex_;
    std::condition_variable prepared_;  // pages for the sleeping walk
    std::condition_variable stopped_;   // the supply goes, for the thread between its looks for free pages
    std::thread thread_;                // not started: the walk's thread prepares each page as it takes it
};

}  // namespace sas::detail
