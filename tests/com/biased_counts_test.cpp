// Objects whose counts are biased to the thread that made them: counted by
// any thread, alive while any reference is, freed once the last one goes,
// whichever thread releases it and whether or not its owner still runs.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "com_object.h"
#include "com_standin.h"

namespace {

struct ITestThing : IUnknown {
  protected:
    ~ITestThing() = default;
};

class Thing final : public com::BiasedObject<ITestThing> {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
};

TEST(BiasedCounts, TheOwnerCountsUpAndDownAndTheLastReleaseFrees) {
    const long before = com::LiveObjectCount();
    auto* thing = new Thing;
    EXPECT_EQ(thing->AddRef(), 2u);
    EXPECT_EQ(thing->Release(), 1u);
    EXPECT_EQ(com::LiveObjectCount(), before + 1);
    EXPECT_EQ(thing->Release(), 0u);
    EXPECT_EQ(com::LiveObjectCount(), before);
}

TEST(BiasedCounts, AnotherThreadReleasesTheOwnersReferences) {
    const long before = com::LiveObjectCount();
    auto* thing = new Thing;
    thing->AddRef();
    std::thread([&] {
        thing->Release();
        thing->Release();  // the last one: queued with the owner
    }).join();
    // The owner settles what others released when it is next asked.
    EXPECT_EQ(com::LiveObjectCount(), before);
}

TEST(BiasedCounts, AnotherThreadsReferencesKeepTheObjectAfterTheOwnerLetsGo) {
    const long before = com::LiveObjectCount();
    auto* thing = new Thing;
    std::atomic<bool> added{false};
    std::atomic<bool> released{false};
    std::thread other([&] {
        thing->AddRef();
        added = true;
        while (!released) std::this_thread::yield();
        EXPECT_EQ(com::LiveObjectCount(), before + 1);
        thing->Release();
    });
    while (!added) std::this_thread::yield();
    thing->Release();  // the owner's last: the other thread's reference keeps it
    released = true;
    other.join();
    EXPECT_EQ(com::LiveObjectCount(), before);
}

TEST(BiasedCounts, ObjectsOfAThreadThatEndedAreFreedByWhoeverReleasesThemLast) {
    const long before = com::LiveObjectCount();
    std::vector<Thing*> things;
    std::thread([&] {
        for (int i = 0; i < 3; ++i) {
            things.push_back(new Thing);
            things.back()->AddRef();
        }
    }).join();
    EXPECT_EQ(com::LiveObjectCount(), before + 3);
    for (Thing* thing : things) {
        thing->AddRef();
        thing->Release();
        thing->Release();
        thing->Release();
    }
    EXPECT_EQ(com::LiveObjectCount(), before);
}

TEST(BiasedCounts, OwnerAndOtherThreadsCountAtOnce) {
    const long before = com::LiveObjectCount();
    auto* thing = new Thing;
    constexpr int kRounds = 20000;
    std::vector<std::thread> others;
    for (int t = 0; t < 3; ++t)
        others.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                thing->AddRef();
                thing->Release();
            }
        });
    for (int i = 0; i < kRounds; ++i) {
        thing->AddRef();
        thing->Release();
    }
    // References taken here, let go there, and the other way round.
    std::vector<int> handed(kRounds);
    for (int& h : handed) {
        thing->AddRef();
        h = 1;
    }
    std::thread releasing([&] {
        for (int h : handed)
            if (h != 0) thing->Release();
    });
    for (std::thread& other : others) other.join();
    releasing.join();
    EXPECT_EQ(com::LiveObjectCount(), before + 1);
    EXPECT_EQ(thing->Release(), 0u);
    EXPECT_EQ(com::LiveObjectCount(), before);
}

}  // namespace
