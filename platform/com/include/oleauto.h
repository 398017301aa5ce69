// OLE Automation's functions: strings, variants, error information.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "oaidl.h"

// The stand-in's string cache, for the inline roads of SysAllocStringLen and
// SysFreeString below: each runs once per text value read, and a call and its
// saved registers cost more than the cache's work. Not for callers: nothing
// here is a name of the platform's.
namespace com::detail {

// Like the system's string cache, small freed blocks wait on their thread
// for the next string of the same size class, so a string per value read
// costs no trip through malloc (string_blocks.cpp has the rest).
inline constexpr std::size_t kStringClassBytes = 32;
inline constexpr std::size_t kStringClasses = 8;  // blocks of up to 256 bytes
inline constexpr std::size_t kBlocksPerStringClass = 4;
// A class's count while the thread's cache is not open (before the thread's
// first string, with the cache off, after the thread's end): above every real
// count, so the one test of the count that each inline road makes also finds
// the cache closed (no test of a state beside it: 2 instructions a string).
inline constexpr unsigned char kCacheClosed = 0xFF;
// Added to every open count of every thread while tests make allocations fail
// (a budget of them, or calls of their own), so that the same one test sends
// every allocation out of line, where a flag beside the counts took a test of
// its own on every take (2 instructions a text). The blocks waiting stay
// counted under it. Tests set budgets while no other thread makes or frees
// strings.
inline constexpr unsigned char kCacheShut = 0x80;
// A BSTR's block: the 4-byte length 8-byte aligned before the text, which
// ends in a NUL and one byte more, so an odd byte length still ends in a whole
// NUL character.
// The block's first byte holds its class (kUncachedClass for a block no cache
// takes), so that a free finds it in one load, not from the length (180.1 M
// instructions against 182.6 M for bench/sas's sas_provider_read on 10,000
// rows of 100 columns of sasgen --bench, 5 a text).
inline constexpr std::size_t kStringHeader = 8;
inline constexpr std::size_t kUncachedClass = kStringClasses;
inline constexpr std::size_t kStringTail = sizeof(OLECHAR) + 1;
// The longest string every block of the cache holds: the inline roads need
// not test a string's class against the classes there are.
inline constexpr UINT kLongestCachedString =
    (kStringClasses * kStringClassBytes - kStringHeader - kStringTail) / sizeof(OLECHAR);

enum class CountState : unsigned char { Unlisted, Listed, Ended };

// Trivially destructible, so a string freed by another thread-local's
// destructor after the thread's end finds the cache closed, not a dead object.
// In the local-exec TLS model, which the stand-in's programs allow (com is a
// static library, linked into executables only: a shared object that took it
// would fail to link, not run slowly): each access is one fs-relative load or
// store, where the general model's address computation kept registers saved
// around it. Counts kept by the cache (below), the count byte standing for the
// cache's state, and these plain accesses: 534.9 M instructions against
// 566.9 M for bench/sas's sas_provider_read on 200,000 rows of sasgen --bench
// (a million texts: 32 instructions a text).
struct StringCache {
    // Plain bytes: CountLiveStrings reads other threads' (atomically), which
    // tests ask while no other thread makes or frees strings; atomic bytes here
    // made the compiler compute each one's address first (3 M instructions).
    // Bytes, not words: words took 3 instructions fewer a text, but the wide
    // benchmark read slower with them (bench/sas's sas_provider_read on
    // 100,000 rows of 100 columns of sasgen --bench, an AMD EPYC: 112.5 ms
    // against 107.8 ms, the 25th percentile of 41 runs each; 4-byte counts
    // as slow, and words placed after the blocks too).
    unsigned char count[kStringClasses + 1];  // the last, kUncachedClass's, always closed
    // Each waiting block by its text, kStringHeader past its start, where a
    // BSTR points: the inline roads then hand one out and take one back as it
    // is (an instruction a take, one a free).
    char* texts[kStringClasses][kBlocksPerStringClass];
    // Strings made less strings freed on this thread's slow roads (malloc and
    // free). The thread's live strings are this less the blocks waiting in its
    // cache: a block the inline roads take is one string more and one block
    // waiting fewer, so they count nothing (10 instructions a text value
    // read, allocation and free, where each took 5 for a count).
    long net;
    CountState state;
};
extern constinit thread_local StringCache stringCache [[gnu::tls_model("local-exec")]];

// The roads out of line: every case the cache's inline road does not settle.
BSTR AllocateStringOutOfLine(const OLECHAR* strIn, UINT ui);
void FreeStringOutOfLine(BSTR bstrString);

}  // namespace com::detail

namespace com::detail {

// Not the platform's: a string of ui units in a block waiting in the thread's
// cache, its text left as the block had it (only its terminator written), or
// null when no block waits, the string is too long for the cache, or tests
// make allocations fail. For a caller that writes the whole text itself and
// takes SysAllocStringLen's road on null (as Windows' SysAllocStringLen(NULL,
// ui) leaves a text unwritten too): with no call, its caller's usual road
// needs no stack frame, and no clearing of a text it then overwrites (the
// provider's text read: 428.8 M instructions against 452.4 M for bench/sas's
// sas_provider_read on 200,000 rows of sasgen --bench, 24 a text).
//
// room (at least ui): the units the block holds before its tail, for a caller
// that writes its text in whole pieces past the text's end. A block taken
// with more room than its text needs and freed out of line goes back to its
// text's class, which it more than fills.
#define VELDRIN_TAKE_CACHED_STRING 1
// The class of the blocks that hold room units, kUncachedClass (whose count
// is always closed) past the longest: a caller that keeps it takes its block
// with no test of room (4 instructions a text of 9 to 64 bytes).
constexpr std::size_t StringClassOfRoom(UINT room) {
    return room > kLongestCachedString
               ? kUncachedClass
               : (kStringHeader + std::size_t{room} * sizeof(OLECHAR) + kStringTail - 1) / kStringClassBytes;
}

// TakeCachedString's road with the block's class already found.
inline BSTR TakeCachedStringOfClass(UINT ui, std::size_t c) {
    const std::size_t bytes = std::size_t{ui} * sizeof(OLECHAR);
    // 0 (none waiting), kCacheClosed and a count under kCacheShut all fail the
    // one test.
    const std::size_t n = stringCache.count[c] - 1u;
    if (n >= kBlocksPerStringClass) [[unlikely]]
        return nullptr;
    stringCache.count[c] = static_cast<unsigned char>(n);
    char* text = stringCache.texts[c][n];
    const std::uint32_t length = static_cast<std::uint32_t>(bytes);
    std::memcpy(text - sizeof length, &length, sizeof length);
    std::memset(text + bytes, 0, kStringTail);
    return reinterpret_cast<BSTR>(text);
}

inline BSTR TakeCachedString(UINT ui, UINT room) {
    if (room > kLongestCachedString) [[unlikely]]
        return nullptr;
    return TakeCachedStringOfClass(ui, StringClassOfRoom(room));
}

inline BSTR TakeCachedString(UINT ui) {
    return TakeCachedString(ui, ui);
}

// Not the platform's: one more block waiting for TakeCachedStringOfClass(ui,
// c), whose class no string of ui units may have stocked; false when the cache
// does not take it (closed, or tests make allocations fail).
bool StockCachedString(std::size_t c);

}  // namespace com::detail

BSTR SysAllocString(const OLECHAR* psz);

// psz may be null: then the string's `ui` characters are zeros. A block
// waiting in the cache is taken inline, with no call (this road and
// SysFreeString's inline: 452.1 M instructions against 476.2 M for bench/sas's
// sas_provider_read on 200,000 rows of sasgen --bench, a million texts; the
// call went through the tests' table of allocations first).
inline BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    using namespace com::detail;
    BSTR text = TakeCachedString(ui);
    if (text == nullptr) [[unlikely]]
        return AllocateStringOutOfLine(strIn, ui);
    const std::size_t bytes = std::size_t{ui} * sizeof(OLECHAR);
    if (strIn == nullptr) {
        // A whole class: room to clear the text in words, its tail with it,
        // with no call of memset.
        const std::uint64_t zero = 0;
        for (std::size_t i = 0; i < bytes; i += sizeof zero) {
            std::memcpy(reinterpret_cast<char*>(text) + i, &zero, sizeof zero);
            asm("" ::: "memory");  // kept a loop of stores, not turned back into a call
        }
    } else {
        std::memcpy(text, strIn, bytes);
    }
    return text;
}

BSTR SysAllocStringByteLen(LPCSTR psz, UINT len);

// Once per text value read: the block goes back to the cache inline.
inline void SysFreeString(BSTR bstrString) {
    using namespace com::detail;
    if (bstrString == nullptr) return;
    char* text = reinterpret_cast<char*>(bstrString);
    const std::size_t c = static_cast<unsigned char>(text[-static_cast<std::ptrdiff_t>(kStringHeader)]);
    const std::size_t n = stringCache.count[c];
    if (n < kBlocksPerStringClass) [[likely]] {
        stringCache.texts[c][n] = text;
        stringCache.count[c] = static_cast<unsigned char>(n + 1);
        return;
    }
    FreeStringOutOfLine(bstrString);
}

// Inline, as the three below are: each runs once or twice per value read, and
// a call costs more than the work.
// A BSTR's byte length sits in the 4 bytes before its text.
inline UINT SysStringByteLen(BSTR bstr) {
    if (bstr == nullptr) return 0;
    UINT length;
    std::memcpy(&length, reinterpret_cast<const char*>(bstr) - sizeof length, sizeof length);
    return length;
}
inline UINT SysStringLen(BSTR pbstr) {
    return SysStringByteLen(pbstr) / sizeof(OLECHAR);
}

inline void VariantInit(VARIANTARG* pvarg) {
    pvarg->vt = VT_EMPTY;
    pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
}
HRESULT VariantClear(VARIANTARG* pvarg);
HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);

#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02
#define VARIANT_NOUSEROVERRIDE 0x04
#define VARIANT_LOCALBOOL 0x10

// Converts for the invariant locale. pvargDest may be pvarSrc.
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt);

HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo);
// The calling thread's error object: SetErrorInfo replaces it (null clears);
// GetErrorInfo hands it over and clears it, S_FALSE when there is none.
HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo);
HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo);
