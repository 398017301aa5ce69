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
// is created with one reference, held by whoever made it.
template <typename... Interfaces>
class Object : public Interfaces... {
public:
    Object() { detail::ObjectCreated(); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~Object() { detail::ObjectDestroyed(); }

    // Hands out `self` as the interface asked for, with a reference added.
    template <typename Interface>
    HRESULT Give(Interface* self, void** ppv) {
        *ppv = self;
        self->AddRef();
        return S_OK;
    }

private:
    std::atomic<ULONG> references_{1};
};

}  // namespace com
