// A populated buffer's pages are present before they are written: writing
// them takes no page fault, where a system can populate at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "populated_bytes.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/utsname.h>
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

#if defined(__linux__)
long ThreadPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// MADV_POPULATE_WRITE came with Linux 5.14.
bool SystemPopulates() {
    utsname name{};
    int major = 0, minor = 0;
    return uname(&name) == 0 && std::sscanf(name.release, "%d.%d", &major, &minor) == 2 &&
           (major > 5 || (major == 5 && minor >= 14));
}
#endif

TEST(PopulatedBytes, WritingPopulatedPagesTakesNoFault) {
#if defined(__linux__)
    if (!SystemPopulates()) GTEST_SKIP() << "this kernel cannot populate pages (Linux 5.14 or later can)";
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer's shadow of the buffer faults in as each write is checked";
    constexpr std::size_t kSize = 1u << 20;
    sas::detail::PopulatedBytes bytes(kSize);
    // A part at an odd place and size, then the rest: whole pages of each are populated.
    bytes.Populate(0, 4096 + 100);
    bytes.Populate(4096, kSize - 4096);
    const long before = ThreadPageFaults();
    for (std::size_t i = 0; i < kSize; i += 512) bytes.Bytes()[i] = static_cast<std::uint8_t>(i);
    EXPECT_LE(ThreadPageFaults() - before, 1) << "of " << kSize / 4096 << " pages";
#else
    GTEST_SKIP() << "page faults are counted here on Linux only";
#endif
}

}  // namespace
