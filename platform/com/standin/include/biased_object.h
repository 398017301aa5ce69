// Only in the stand-in: a counted object whose count is biased to the thread
// that made it. That thread counts without a locked instruction; any other
// thread counts atomically, as CountedObject's every thread does, so any
// thread may still hold and release it.
//
// For objects that one thread counts up and down once per value read (a
// Field: Fields.Item adds a reference, the program releases it): four locked
// instructions a value took 23% of bench/sas's sas_provider_read on 1,000,000
// rows of sasgen --bench (0.54 s against 0.41 s with plain counts, a busy
// machine, 15 runs each), though callgrind counts them as four instructions.
// Biased, it took 0.39 s against 0.49 s, for 12 instructions more a value
// (the owner's test: a load and a compare where one locked add did).
//
// Biased reference counting (Choi, Shull and Torrellas, 2018): the owner's
// references are counted in biased_, everyone else's in shared_, which goes
// below zero when another thread releases a reference the owner took. The
// thread that takes it below zero queues the object with its owner, who
// settles it (adds biased_ into shared_, and counts there from then on) the
// next time it makes a biased object, finds its own biased count at zero, is
// asked for the live objects, or ends; once the owner has ended, whoever
// queues it settles it at once. So an object whose last reference another
// thread released lives until then.
#pragma once

#include <unknwn.h>

#include <atomic>
#include <cstdint>

#include "counted_object.h"

namespace com {

namespace detail {

struct CountOwner;
// The thread's owner record, null until the thread makes a biased object
// (and again after its end). Local-exec TLS: one fs-relative load.
extern constinit thread_local CountOwner* currentCountOwner [[gnu::tls_model("local-exec")]];

class BiasedCount {
  public:
    BiasedCount(const BiasedCount&) = delete;
    BiasedCount& operator=(const BiasedCount&) = delete;

    // Whether the calling thread is the count's owner, and the owner's add,
    // for callers that settle the usual case inline with no call in sight.
    bool CountedHere() const { return owner_.load(std::memory_order_relaxed) == currentCountOwner; }
    void AddHere() { ++biased_; }

  protected:
    // The owner's roads, inline: one load, one compare and one add, no locked
    // instruction. The others' roads, and the owner's last release, are reached
    // through the object's own functions below, so that the usual road does
    // not compute this base's address first.
    bool DropHere() { return --biased_ != 0; }
    std::uint32_t BiasedReferences() const { return biased_; }
    ULONG AddShared();
    ULONG DropShared();
    ULONG OwnerDropped();

    // Owned by the calling thread, with one reference.
    BiasedCount();
    virtual ~BiasedCount() = default;
    virtual void DeleteCounted() = 0;

  private:
    friend void Settle(BiasedCount& count);

    // The owner while the count is biased, else a record no thread has.
    std::atomic<CountOwner*> owner_;
    CountOwner* const home_;  // the owner it was made by, whom it is queued with
    std::uint32_t biased_ = 1;
    // References counted by other threads (times kShared) and two flags.
    std::atomic<std::int64_t> shared_{0};
};

// Settles the objects queued with this thread (none when it owns no objects).
void SettleQueuedCounts();

}  // namespace detail

// CountedObject's interfaces and meaning, with a biased count.
template <typename... Bases>
class BiasedCountedObject : public Bases..., private detail::BiasedCount {
  public:
    BiasedCountedObject() { detail::ObjectCreated(); }

    using BiasedCount::AddHere;
    using BiasedCount::CountedHere;

    ULONG STDMETHODCALLTYPE AddRef() override {
        if (CountedHere()) [[likely]] {
            AddHere();
            return BiasedReferences();
        }
        return AddElsewhere();
    }
    // The last release deletes the object.
    ULONG STDMETHODCALLTYPE Release() override {
        if (CountedHere()) [[likely]] {
            if (DropHere()) [[likely]]
                return BiasedReferences();
            return LastDroppedHere();
        }
        return DropElsewhere();
    }

  protected:
    ~BiasedCountedObject() override { detail::ObjectDestroyed(); }

    template <typename Interface>
    HRESULT Give(Interface* self, void** ppv) {
        *ppv = self;
        self->AddRef();
        return S_OK;
    }

  private:
    [[gnu::noinline]] ULONG AddElsewhere() { return AddShared(); }
    [[gnu::noinline]] ULONG DropElsewhere() { return DropShared(); }
    [[gnu::noinline]] ULONG LastDroppedHere() { return OwnerDropped(); }
    void DeleteCounted() override { delete this; }
};

}  // namespace com
