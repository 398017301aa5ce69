// Only in the stand-in: the counted reference every stand-in object is built on.
#pragma once

#include <atomic>

#include "unknwn.h"

namespace com {

namespace detail {
void ObjectCreated();
void ObjectDestroyed();
}  // namespace detail

// Implements AddRef and Release and counts the object as live; the object
// is created with one reference, held by whoever made it. Count is the
// reference count's type: atomic for objects any thread may use.
template <typename Count, typename... Interfaces>
class CountedObject : public Interfaces... {
  public:
    CountedObject() { detail::ObjectCreated(); }
    CountedObject(const CountedObject&) = delete;
    CountedObject& operator=(const CountedObject&) = delete;

    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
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
    Count references_{1};
};

// Free-threaded: any thread may hold and release it.
template <typename... Interfaces>
using Object = CountedObject<std::atomic<ULONG>, Interfaces...>;

// Apartment-threaded: used by one thread at a time, as its own state is, so
// its count needs no locked instruction (one costs more than a whole value read).
template <typename... Interfaces>
using ApartmentObject = CountedObject<ULONG, Interfaces...>;

}  // namespace com
