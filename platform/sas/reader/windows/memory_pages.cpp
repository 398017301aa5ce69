#include "populated_bytes.h"

namespace sas::detail {

// Left to the first touch.
void PopulateForWriting(std::uint8_t*, std::size_t) {}

}  // namespace sas::detail
