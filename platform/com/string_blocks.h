// Inside the COM stand-in: the memory under BSTRs.
#pragma once

#include <cstddef>

namespace com::detail {

// Like the system's string cache, small freed blocks wait on their thread
// for the next string of the same size class, so a string per value read
// costs no trip through malloc. OANOCACHE set in the environment turns the
// cache off, as it does on Windows; builds under AddressSanitizer never
// cache, so it sees every use after free.
void* AllocateStringBlock(std::size_t size);
// size is the one the block was allocated with.
void FreeStringBlock(void* block, std::size_t size);

}  // namespace com::detail
