// libFuzzer entry for one row codec (ROW_DECODER names it): arbitrary bytes as
// a compressed row, the first two giving the row's length. A decoder writes
// within the row and says how much it wrote, or why it stopped.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rdc.h"
#include "rle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::vector<std::uint8_t> row(std::size_t{data[0]} | std::size_t{data[1]} << 8);
    const sas::detail::DecodeResult result = sas::detail::ROW_DECODER({data + 2, size - 2}, row);
    if (result.produced > row.size()) __builtin_trap();
    return 0;
}
