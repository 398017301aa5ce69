// libFuzzer entry: whatever a peer sends must end in a clean refusal, never a crash or hang.
#include <cstddef>
#include <cstdint>

#include "decode_everything.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ml::fuzz::DecodeEverything(data, size);
    return 0;
}
