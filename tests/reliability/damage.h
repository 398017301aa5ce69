// Seeded damage to a .sas7bdat file, aimed where a reader trusts the file:
// its length, header, page headers, subheader pointers, counts and the
// compressed rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace veldrin::testing {

using Bytes = std::vector<std::uint8_t>;

struct Damaged {
    Bytes bytes;
    std::string how;  // e.g. "truncated at 1234", for the failure message
};

// The n-th damaged form of the file (n picks the kind, the seed the spot).
Damaged Damage(const Bytes& original, unsigned n, std::uint32_t seed);

}  // namespace veldrin::testing
