// Our ADO's objects in the COM server: com::Object, of the same name and
// meaning as the stand-in's (one counted object, counts atomic: the server is
// registered ThreadingModel Both), over the real COM headers. Each ADO
// interface comes with answers for the members this system never calls
// (unused_members.h), so the vtables are whole; every live object keeps the
// server loaded.
#pragma once

#include <objbase.h>

#include "counted_object.h"
#include "guid_text.h"
#include "unused_members.h"

namespace com {

template <typename... Interfaces>
using Object = CountedObject<ado::server::WithUnusedMembers<Interfaces>...>;

// The stand-in's objects of biased counts (biased_object.h) are counted
// atomically here like every other, by whichever thread: each thread counts
// "here", and its add is AddRef.
template <typename... Interfaces>
class BiasedObject : public Object<Interfaces...> {
  public:
    bool CountedHere() const { return true; }
    void AddHere() { this->AddRef(); }
};

}  // namespace com
