// BSTR: a 32-bit byte length, then the UTF-16 text, then a NUL; the BSTR
// points at the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "allocation_calls.h"
#include "live_counts.h"
#include "oleauto.h"
#include "string_blocks.h"

namespace {

using com::detail::kStringHeader;
using com::detail::kStringTail;

constexpr std::size_t kMaxBytes = std::numeric_limits<uint32_t>::max() - kStringHeader - sizeof(OLECHAR);

char* BlockOf(BSTR text) {
    return reinterpret_cast<char*>(text) - kStringHeader;
}

std::size_t BlockSize(std::size_t bytes) {
    return kStringHeader + bytes + kStringTail;
}

uint32_t ByteLength(BSTR text) {
    uint32_t length;
    std::memcpy(&length, BlockOf(text) + kStringHeader - sizeof length, sizeof length);
    return length;
}

// Zeros n bytes at p in whole words: a text's tail and terminator are a few
// words, which cost less stored here than a call to memset.
void ZeroWords(char* p, std::size_t n) {
    const std::uint64_t zero = 0;
    for (std::size_t i = 0; i < n; i += sizeof zero) {
        std::memcpy(p + i, &zero, sizeof zero);
        asm("" ::: "memory");  // kept a loop of stores, not turned back into a call
    }
}

BSTR AllocateBytes(const void* source, std::size_t bytes) {
    if (bytes > kMaxBytes || !com::detail::StringAllocationAllowed()) return nullptr;
    const com::detail::StringBlock taken = com::detail::AllocateStringBlock(BlockSize(bytes));
    if (taken.block == nullptr) return nullptr;
    char* block = static_cast<char*>(taken.block);
    block[0] = static_cast<char>(taken.wholeClass ? com::detail::StringClassOf(BlockSize(bytes))
                                                  : com::detail::kUncachedClass);
    const uint32_t length = static_cast<uint32_t>(bytes);
    std::memcpy(block + kStringHeader - sizeof length, &length, sizeof length);
    char* text = block + kStringHeader;
    if (source != nullptr) {
        std::memcpy(text, source, bytes);
        std::memset(text + bytes, 0, kStringTail);
    } else if (taken.wholeClass) {
        ZeroWords(text, bytes + kStringTail);
    } else {
        std::memset(text, 0, bytes + kStringTail);
    }
    return reinterpret_cast<BSTR>(text);
}

BSTR AllocateLength(const OLECHAR* strIn, UINT ui) {
    if (ui > kMaxBytes / sizeof(OLECHAR)) return nullptr;
    return AllocateBytes(strIn, std::size_t{ui} * sizeof(OLECHAR));
}

BSTR AllocateByteLength(LPCSTR psz, UINT len) {
    return AllocateBytes(psz, len);
}

}  // namespace

// The allocations tests may make fail; constant-initialised, so no call ever finds it empty.
namespace com::testing {
namespace {
constexpr AllocationCalls kStandInCalls{AllocateLength, AllocateByteLength};
constinit AllocationCalls overridableCalls = kStandInCalls;
}  // namespace

const AllocationCalls& StandInAllocationCalls() {
    return kStandInCalls;
}

AllocationSeam& OverridableAllocationCalls() {
    static AllocationSeam seam;
    return seam;
}

AllocationSeam& AllocationSeam::operator=(const AllocationCalls& calls) {
    overridableCalls = calls;
    detail::SettleStringRoads();
    return *this;
}

AllocationSeam::operator const AllocationCalls&() const {
    return overridableCalls;
}

}  // namespace com::testing

void com::detail::SettleStringRoads() {
    const bool overridden =
        testing::overridableCalls.SysAllocStringLen != testing::kStandInCalls.SysAllocStringLen ||
        testing::overridableCalls.SysAllocStringByteLen != testing::kStandInCalls.SysAllocStringByteLen;
    SetStringsOutOfLine(overridden || stringAllocationsLeft.load() >= 0);
}

BSTR SysAllocString(const OLECHAR* psz) {
    if (psz == nullptr) return nullptr;
    std::size_t length = 0;
    while (psz[length] != 0) ++length;
    if (length > std::numeric_limits<UINT>::max()) return nullptr;
    return SysAllocStringLen(psz, static_cast<UINT>(length));
}

// Every string the cache's inline road does not settle, and every one while
// tests make allocations fail.
BSTR com::detail::AllocateStringOutOfLine(const OLECHAR* strIn, UINT ui) {
    return com::testing::overridableCalls.SysAllocStringLen(strIn, ui);
}

BSTR SysAllocStringByteLen(LPCSTR psz, UINT len) {
    return com::testing::overridableCalls.SysAllocStringByteLen(psz, len);
}

bool com::detail::StockCachedString(std::size_t c) {
    if (stringsOutOfLine || c >= kStringClasses) return false;
    // The class's longest string, whose block is one of the class.
    const UINT room = static_cast<UINT>(((c + 1) * kStringClassBytes - kStringHeader - kStringTail) / sizeof(OLECHAR));
    // A cache turned off takes nothing: no string made for it only to be freed.
    if (stringCache.state != CountState::Unlisted && stringCache.count[c] == kCacheClosed) return false;
    SysFreeString(AllocateLength(nullptr, room));
    return stringCache.count[c] - 1u < kBlocksPerStringClass;
}

void com::detail::FreeStringOutOfLine(BSTR bstrString) {
    FreeStringBlock(BlockOf(bstrString), BlockSize(ByteLength(bstrString)));
}
