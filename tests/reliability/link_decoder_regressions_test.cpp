// Replays the link decoder's fuzz findings and seeds (fuzz/mathlink/regressions).
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "decode_everything.h"
#include "scratch_dir.h"

namespace {

TEST(LinkDecoderFuzzRegressions, EveryRegressionInputDecodesOrIsRefusedCleanly) {
    std::size_t replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VELDRIN_LINK_FUZZ_REGRESSIONS)) {
        SCOPED_TRACE(entry.path().filename().string());
        const auto bytes = veldrin::reliability::ReadBytes(entry.path());
        ml::fuzz::DecodeEverything(bytes.data(), bytes.size());
        ++replayed;
    }
    EXPECT_GT(replayed, 0u);
    std::cout << replayed << " regression inputs replayed\n";
}

}  // namespace
