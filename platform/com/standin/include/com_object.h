// Only in the stand-in: the object every stand-in object is built on.
#pragma once

#include "biased_object.h"
#include "counted_object.h"

namespace com {

// A counted object with the interfaces as they are.
template <typename... Interfaces>
using Object = CountedObject<Interfaces...>;

// The same, its count biased to the thread that made it (biased_object.h),
// for objects counted up and down once per value read.
template <typename... Interfaces>
using BiasedObject = BiasedCountedObject<Interfaces...>;

}  // namespace com
