// libFuzzer entry: any row the writer's run-length encoder packs, the reader's
// decoder gives back byte for byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "reader/rle.h"
#include "src/rle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> row(data, size);
    std::vector<std::uint8_t> packed;
    sasgen::rle_compress(row, packed);
    std::vector<std::uint8_t> back(size);
    const sas::detail::DecodeResult result = sas::detail::RleDecompress(packed, back);
    if (result.problem || result.produced != size || !std::equal(back.begin(), back.end(), row.begin())) {
        __builtin_trap();
    }
    return 0;
}
