// Only in the stand-in: the object every stand-in object is built on.
#pragma once

#include "counted_object.h"

namespace com {

// A counted object with the interfaces as they are.
template <typename... Interfaces>
using Object = CountedObject<Interfaces...>;

}  // namespace com
