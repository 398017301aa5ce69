#include "rle.h"

#include <cstdint>
#include <cstring>

#include "sas/rle_commands.h"

namespace sas::detail {

DecodeResult RleDecompress(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    constexpr const char* kTruncated = "a compressed row ends inside a command";
    std::size_t ip = 0;
    std::size_t op = 0;
    while (ip < in.size()) {
        const std::uint8_t control = in[ip++];
        const rle::Command& command = rle::kCommands[control >> 4];
        if (command.action == rle::Action::None) return {op, "a compressed row holds an unknown run-length command"};
        std::size_t count = command.base + std::size_t{command.nibbleStep} * (control & 0x0F);
        if (command.countByte) {
            if (ip >= in.size()) return {op, kTruncated};
            count += in[ip++];
        }
        std::uint8_t fill = command.fill;
        if (command.action == rle::Action::FillNext) {
            if (ip >= in.size()) return {op, kTruncated};
            fill = in[ip++];
        }
        if (count > out.size() - op) return {op, "a compressed row expands past the row length"};
        // Most runs of a row of texts are short: one they fit, a run of up to 16 bytes
        // is written as two whole words when the row has room for them (what is
        // written past the run, the runs after it overwrite), not through a call of
        // memcpy or memset (a row of the benchmark: 640 instructions, where it took 750).
        const bool wordsFit = count <= 16 && out.size() - op >= 16;
        if (command.action == rle::Action::Copy) {
            if (count > in.size() - ip) return {op, "a compressed row ends inside a literal run"};
            if (wordsFit && in.size() - ip >= 16) {
                std::uint64_t words[2];
                std::memcpy(words, in.data() + ip, sizeof words);
                std::memcpy(out.data() + op, words, sizeof words);
            } else {
                std::memcpy(out.data() + op, in.data() + ip, count);
            }
            ip += count;
        } else if (wordsFit) {
            const std::uint64_t word = 0x0101010101010101ull * fill;
            const std::uint64_t words[2] = {word, word};
            std::memcpy(out.data() + op, words, sizeof words);
        } else {
            std::memset(out.data() + op, fill, count);
        }
        op += count;
    }
    return {op, nullptr};
}

}  // namespace sas::detail
