#include "rle.h"

#include <cstdint>
#include <cstring>

#include "sas/rle_commands.h"

namespace sas::detail {
namespace {

constexpr const char* kTruncated = "a compressed row ends inside a command";

// Writes count bytes at to in 16-byte pieces, where the row has room for
// whole pieces (what is written past the run, the runs after it overwrite);
// else memcpy or memset do. Most runs of a row of texts are short, and a
// call of memcpy or memset costs more than the pieces.
template <typename Piece>
[[gnu::always_inline]] inline void WritePieces(std::uint8_t* to, std::size_t count, Piece piece) {
    for (std::size_t at = 0; at < count; at += 16) {
        piece(to + at);
        asm("" ::: "memory");  // kept a loop of pieces, not turned back into a call
    }
}

// One command of the table, its fields constants: the switch below picks it by
// the control byte's high nibble, so that no field is loaded or tested at run
// time (a row of the benchmark: 494 instructions, where reading the table's
// fields took 639).
template <std::size_t K>
[[gnu::always_inline]] inline const char* Run(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                              std::size_t& ip, std::size_t& op, std::uint8_t control) {
    constexpr rle::Command kCommand = rle::kCommands[K];
    if constexpr (kCommand.action == rle::Action::None) {
        return "a compressed row holds an unknown run-length command";
    } else {
        std::size_t count = kCommand.base + std::size_t{kCommand.nibbleStep} * (control & 0x0F);
        if constexpr (kCommand.countByte) {
            if (ip >= in.size()) return kTruncated;
            count += in[ip++];
        }
        std::uint8_t fill = kCommand.fill;
        if constexpr (kCommand.action == rle::Action::FillNext) {
            if (ip >= in.size()) return kTruncated;
            fill = in[ip++];
        }
        const std::size_t room = out.size() - op;
        if (count > room) return "a compressed row expands past the row length";
        // Room for whole pieces: count rounded up to 16.
        const std::size_t pieces = (count + 15) & ~std::size_t{15};
        std::uint8_t* to = out.data() + op;
        if constexpr (kCommand.action == rle::Action::Copy) {
            if (count > in.size() - ip) return "a compressed row ends inside a literal run";
            const std::uint8_t* from = in.data() + ip;
            if (pieces <= room && pieces <= in.size() - ip) [[likely]] {
                WritePieces(to, count, [&](std::uint8_t* at) {
                    std::uint8_t piece[16];
                    std::memcpy(piece, from + (at - to), 16);
                    std::memcpy(at, piece, 16);
                });
            } else {
                std::memcpy(to, from, count);
            }
            ip += count;
        } else {
            if (pieces <= room) [[likely]] {
                const std::uint64_t word = 0x0101010101010101ull * fill;
                const std::uint64_t piece[2] = {word, word};
                WritePieces(to, count, [&](std::uint8_t* at) { std::memcpy(at, piece, 16); });
            } else {
                std::memset(to, fill, count);
            }
        }
        op += count;
        return nullptr;
    }
}

}  // namespace

DecodeResult RleDecompress(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    std::size_t ip = 0;
    std::size_t op = 0;
    while (ip < in.size()) {
        const std::uint8_t control = in[ip++];
        const char* problem = nullptr;
        switch (control >> 4) {
            case 0x0: problem = Run<0x0>(in, out, ip, op, control); break;
            case 0x1: problem = Run<0x1>(in, out, ip, op, control); break;
            case 0x2: problem = Run<0x2>(in, out, ip, op, control); break;
            case 0x3: problem = Run<0x3>(in, out, ip, op, control); break;
            case 0x4: problem = Run<0x4>(in, out, ip, op, control); break;
            case 0x5: problem = Run<0x5>(in, out, ip, op, control); break;
            case 0x6: problem = Run<0x6>(in, out, ip, op, control); break;
            case 0x7: problem = Run<0x7>(in, out, ip, op, control); break;
            case 0x8: problem = Run<0x8>(in, out, ip, op, control); break;
            case 0x9: problem = Run<0x9>(in, out, ip, op, control); break;
            case 0xA: problem = Run<0xA>(in, out, ip, op, control); break;
            case 0xB: problem = Run<0xB>(in, out, ip, op, control); break;
            case 0xC: problem = Run<0xC>(in, out, ip, op, control); break;
            case 0xD: problem = Run<0xD>(in, out, ip, op, control); break;
            case 0xE: problem = Run<0xE>(in, out, ip, op, control); break;
            default: problem = Run<0xF>(in, out, ip, op, control); break;
        }
        if (problem != nullptr) [[unlikely]]
            return {op, problem};
    }
    return {op, nullptr};
}

}  // namespace sas::detail
