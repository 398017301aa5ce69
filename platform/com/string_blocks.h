// Inside the COM stand-in: the memory under BSTRs, and the count of live ones.
// The cache itself and its inline roads are in oleauto.h.
#pragma once

#include <cstddef>

#include "oleauto.h"

namespace com::detail {

// OANOCACHE set in the environment turns the cache off, as it does on
// Windows; builds under AddressSanitizer never cache, so it sees every use
// after free.
//
// wholeClass: whether the block is a whole size class, room enough to clear
// in words.
struct StringBlock {
    void* block;
    bool wholeClass;
};
// The slow roads, for every block the inline ones do not settle.
StringBlock AllocateStringBlock(std::size_t size);
// size is the one the block was allocated with.
void FreeStringBlock(void* block, std::size_t size);
// Strings allocated and not yet freed, over every thread.
long CountLiveStrings();

// Set while tests make allocations fail (a budget of them, or calls of their
// own): every allocation then takes the road out of line. Hidden: read
// directly, not through the GOT.
extern bool stringsOutOfLine [[gnu::visibility("hidden")]];
// Sets stringsOutOfLine, and shuts every thread's cache with it (kCacheShut),
// or opens them again.
void SetStringsOutOfLine(bool outOfLine);

// The class of a size, or kStringClasses for one too large to cache.
inline std::size_t StringClassOf(std::size_t size) {
    const std::size_t c = (size - 1) / kStringClassBytes;
    return size == 0 || c >= kStringClasses ? kStringClasses : c;
}

}  // namespace com::detail
