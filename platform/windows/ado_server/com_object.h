// The counted reference that our ADO's objects are built on, in the COM
// server: the same name and use as the stand-in's, over the real COM headers.
// The server is registered ThreadingModel Both, so counts are atomic; every
// live object keeps the server loaded; each ADO interface comes with answers
// for the members this system never calls (unused_members.h), so the vtables
// are whole.
#pragma once

#include <objbase.h>

#include <atomic>

#include "guid_text.h"
#include "unused_members.h"

namespace com {

namespace detail {
void ObjectCreated();
void ObjectDestroyed();
}  // namespace detail

template <typename... Interfaces>
class ApartmentObject : public ado::server::WithUnusedMembers<Interfaces>... {
  public:
    ApartmentObject() { detail::ObjectCreated(); }
    ApartmentObject(const ApartmentObject&) = delete;
    ApartmentObject& operator=(const ApartmentObject&) = delete;

    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

  protected:
    virtual ~ApartmentObject() { detail::ObjectDestroyed(); }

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
