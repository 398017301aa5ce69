// Only in our stand-ins (the COM stand-in, and our ADO's COM server on Windows):
// the counted reference their objects are built on.
#pragma once

#include <unknwn.h>

#include <atomic>

namespace com {

namespace detail {
// Defined by each build: the stand-in counts live objects for tests, the COM
// server so that it stays loaded while one lives.
void ObjectCreated();
void ObjectDestroyed();
}  // namespace detail

// Implements AddRef and Release over the interfaces in Bases and counts the
// object as live; the object is created with one reference, held by whoever
// made it. The count is atomic, so any thread may hold and release it.
template <typename... Bases>
class CountedObject : public Bases... {
  public:
    CountedObject() { detail::ObjectCreated(); }
    CountedObject(const CountedObject&) = delete;
    CountedObject& operator=(const CountedObject&) = delete;

    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    // Twice per value read: the last release's delete is reached by a jump,
    // so that the usual one saves no register (5 instructions, where 7).
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) [[unlikely]]
            return Destroy();
        return left;
    }

  protected:
    virtual ~CountedObject() { detail::ObjectDestroyed(); }

    // Hands out `self` as the interface asked for, with a reference added.
    template <typename Interface>
    HRESULT Give(Interface* self, void** ppv) {
        *ppv = self;
        self->AddRef();
        return S_OK;
    }

  private:
    [[gnu::noinline]] ULONG Destroy() {
        delete this;
        return 0;
    }

    std::atomic<ULONG> references_{1};
};

}  // namespace com
