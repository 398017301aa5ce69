// The biased counts' slow roads: other threads' counts, queues and settling.
#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "biased_object.h"

namespace com::detail {

// One per thread that made a biased object, kept for the process's life (and
// reachable, so leak checkers do not count it): objects keep its address.
struct CountOwner {
    std::mutex mutex;
    std::vector<BiasedCount*> queued;
    bool ended = false;
};

constinit thread_local CountOwner* currentCountOwner [[gnu::tls_model("local-exec")]] = nullptr;

namespace {

constexpr std::int64_t kMerged = 1;  // biased_ is settled into shared_: the owner counts there too
constexpr std::int64_t kQueued = 2;  // waits in its owner's queue, which keeps it alive
constexpr std::int64_t kShared = 4;  // one reference

// The flags are the low bits: an arithmetic shift floors, below zero too.
std::int64_t References(std::int64_t shared) {
    return shared >> 2;
}
static_assert(kShared == 4);

// The record of the objects nobody is biased to any more: no thread has it.
CountOwner unbiased;

struct Owners {
    std::mutex mutex;
    std::vector<CountOwner*> all;
};
Owners& AllOwners() {
    static Owners* owners = new Owners;
    return *owners;
}

// Trivially destroyed, so that it may be asked after the thread's end.
constinit thread_local bool ownerEnded [[gnu::tls_model("local-exec")]] = false;

// Ends the thread's ownership: its objects are settled by whoever queues them.
struct OwnerEnd {
    CountOwner* owner;
    ~OwnerEnd() {
        std::vector<BiasedCount*> queued;
        currentCountOwner = nullptr;  // this thread's later counts are shared ones
        ownerEnded = true;
        {
            std::lock_guard lock(owner->mutex);
            owner->ended = true;
            queued.swap(owner->queued);
        }
        for (BiasedCount* count : queued) Settle(*count);
    }
};

CountOwner* CurrentOwner() {
    if (currentCountOwner == nullptr && !ownerEnded) {
        auto* owner = new CountOwner;
        {
            Owners& owners = AllOwners();
            std::lock_guard lock(owners.mutex);
            owners.all.push_back(owner);
        }
        thread_local OwnerEnd end{owner};
        currentCountOwner = owner;
    }
    return currentCountOwner;
}

void Queue(BiasedCount& count, CountOwner* owner) {
    {
        std::lock_guard lock(owner->mutex);
        if (!owner->ended) {
            owner->queued.push_back(&count);
            return;
        }
    }
    Settle(count);  // the owner has ended: its counts no longer change
}

}  // namespace

// On the owner's thread, or after the owner ended (its lock orders its last
// count before this).
void Settle(BiasedCount& count) {
    const std::uint32_t biased = std::exchange(count.biased_, 0);
    count.owner_.store(&unbiased, std::memory_order_relaxed);
    std::int64_t old = count.shared_.load(std::memory_order_relaxed);
    std::int64_t next;
    do {
        next = ((old + std::int64_t{biased} * kShared) | kMerged) & ~kQueued;
    } while (!count.shared_.compare_exchange_weak(old, next, std::memory_order_acq_rel));
    if (References(next) == 0) count.DeleteCounted();
}

BiasedCount::BiasedCount() : owner_(nullptr), home_(nullptr) {
    CountOwner* owner = CurrentOwner();
    // A thread past its end biases nothing: it counts as another thread.
    const_cast<CountOwner*&>(home_) = owner != nullptr ? owner : &unbiased;
    owner_.store(home_, std::memory_order_relaxed);
    if (owner == nullptr) {
        biased_ = 0;
        shared_.store(kShared | kMerged, std::memory_order_relaxed);
    }
    SettleQueuedCounts();
}

ULONG BiasedCount::AddShared() {
    const std::int64_t old = shared_.fetch_add(kShared, std::memory_order_relaxed);
    return static_cast<ULONG>(std::max<std::int64_t>(References(old) + 1, 1));
}

ULONG BiasedCount::DropShared() {
    std::int64_t old = shared_.load(std::memory_order_relaxed);
    std::int64_t next;
    bool queue;
    do {
        next = old - kShared;
        // Below zero before the owner settled: the owner's count holds the rest.
        queue = (old & (kMerged | kQueued)) == 0 && References(next) < 0;
        if (queue) next |= kQueued;
    } while (!shared_.compare_exchange_weak(old, next, std::memory_order_acq_rel));
    if (queue) {
        Queue(*this, home_);
        return 0;
    }
    if ((next & (kMerged | kQueued)) == kMerged && References(next) == 0) {
        DeleteCounted();
        return 0;
    }
    return static_cast<ULONG>(std::max<std::int64_t>(References(next), 0));
}

// The owner released its last reference: it counts in shared_ from now on.
ULONG BiasedCount::OwnerDropped() {
    owner_.store(&unbiased, std::memory_order_relaxed);
    std::int64_t old = shared_.load(std::memory_order_relaxed);
    while (!shared_.compare_exchange_weak(old, old | kMerged, std::memory_order_acq_rel)) {
    }
    const std::int64_t next = old | kMerged;
    // A queued object waits for the queue; settling it then deletes it.
    if ((next & kQueued) == 0 && References(next) == 0) {
        DeleteCounted();
        return 0;
    }
    SettleQueuedCounts();
    return static_cast<ULONG>(std::max<std::int64_t>(References(next), 0));
}

void SettleQueuedCounts() {
    CountOwner* owner = currentCountOwner;
    if (owner == nullptr) return;
    std::vector<BiasedCount*> queued;
    {
        std::lock_guard lock(owner->mutex);
        if (owner->queued.empty()) return;
        queued.swap(owner->queued);
    }
    for (BiasedCount* count : queued) Settle(*count);
}

}  // namespace com::detail
