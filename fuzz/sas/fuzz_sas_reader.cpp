// libFuzzer entry: damaged data sets must fail cleanly, never crash or hang.
#include <cstddef>
#include <cstdint>

#include "read_everything.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sas::fuzz::ReadEverything(data, size);
    return 0;
}
