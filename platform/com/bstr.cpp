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

// Keeps the text 8-byte aligned while the length sits right before it.
constexpr std::size_t kHeader = 8;
constexpr std::size_t kMaxBytes = std::numeric_limits<uint32_t>::max() - kHeader - sizeof(OLECHAR);

char* BlockOf(BSTR text) {
    return reinterpret_cast<char*>(text) - kHeader;
}

// One extra byte so an odd byte length still ends in a whole NUL character.
std::size_t BlockSize(std::size_t bytes) {
    return kHeader + bytes + sizeof(OLECHAR) + 1;
}

uint32_t ByteLength(BSTR text) {
    uint32_t length;
    std::memcpy(&length, BlockOf(text) + kHeader - sizeof length, sizeof length);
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

void StoreLength(char* block, std::size_t bytes) {
    const uint32_t length = static_cast<uint32_t>(bytes);
    std::memcpy(block + kHeader - sizeof length, &length, sizeof length);
}

// Every road but the cache's: a budget of allocations set, a block too large
// for the cache or none waiting in it.
[[gnu::noinline]] BSTR AllocateSlowly(const void* source, std::size_t bytes) {
    if (bytes > kMaxBytes || !com::detail::StringAllocationAllowed()) return nullptr;
    const com::detail::StringBlock taken = com::detail::AllocateStringBlock(BlockSize(bytes));
    if (taken.block == nullptr) return nullptr;
    char* block = static_cast<char*>(taken.block);
    StoreLength(block, bytes);
    char* text = block + kHeader;
    if (source != nullptr) {
        std::memcpy(text, source, bytes);
        std::memset(text + bytes, 0, sizeof(OLECHAR) + 1);
    } else if (taken.wholeClass) {
        ZeroWords(text, bytes + sizeof(OLECHAR) + 1);
    } else {
        std::memset(text, 0, bytes + sizeof(OLECHAR) + 1);
    }
    return reinterpret_cast<BSTR>(text);
}

// A string per value read passes through here: a block waiting in the cache,
// taken with no call, and every other case reached by a jump, so that the
// cache's road keeps no stack frame. A cleared string (no source: a text the
// caller writes itself, as the provider does) is settled first, without the
// copy's call.
[[gnu::always_inline]] inline BSTR AllocateBytes(const void* source, std::size_t bytes) {
    if (bytes > kMaxBytes || com::detail::stringAllocationsLeft.load(std::memory_order_relaxed) >= 0) [[unlikely]]
        return AllocateSlowly(source, bytes);
    char* block = static_cast<char*>(com::detail::TakeWaitingStringBlock(BlockSize(bytes)));
    if (block == nullptr) [[unlikely]]
        return AllocateSlowly(source, bytes);
    StoreLength(block, bytes);
    char* text = block + kHeader;
    if (source == nullptr) [[likely]] {
        ZeroWords(text, bytes + sizeof(OLECHAR) + 1);  // the cache's blocks are whole classes
    } else {
        std::memcpy(text, source, bytes);
        std::memset(text + bytes, 0, sizeof(OLECHAR) + 1);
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

AllocationCalls& OverridableAllocationCalls() {
    return overridableCalls;
}

}  // namespace com::testing

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    return com::testing::overridableCalls.SysAllocStringLen(strIn, ui);
}

BSTR SysAllocString(const OLECHAR* psz) {
    if (psz == nullptr) return nullptr;
    std::size_t length = 0;
    while (psz[length] != 0) ++length;
    if (length > std::numeric_limits<UINT>::max()) return nullptr;
    return SysAllocStringLen(psz, static_cast<UINT>(length));
}

BSTR SysAllocStringByteLen(LPCSTR psz, UINT len) {
    return com::testing::overridableCalls.SysAllocStringByteLen(psz, len);
}

// Once per text value read: the cache's inline road, and the slow one reached
// by a jump with nothing saved (12 instructions, where it took 25).
void SysFreeString(BSTR bstrString) {
    if (bstrString == nullptr) return;
    com::detail::FreeStringBlockFast(BlockOf(bstrString), BlockSize(ByteLength(bstrString)));
}
