// Packet heads and their type numbers.
#pragma once

#include <string_view>

namespace ml {
// The packet type a function head names, or 0 when it names none.
int packet_type(std::string_view head);
}  // namespace ml
