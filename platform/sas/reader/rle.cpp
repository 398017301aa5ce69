#include "rle.h"

#include <cstring>

namespace sas::detail {
namespace {

enum Command : std::uint8_t {
    kCopy64 = 0x0,
    kCopy64Plus4096 = 0x1,
    kCopy96 = 0x2,
    kInsertByte18 = 0x4,
    kInsertAt17 = 0x5,
    kInsertBlank17 = 0x6,
    kInsertZero17 = 0x7,
    kCopy1 = 0x8,
    kCopy17 = 0x9,
    kCopy33 = 0xA,
    kCopy49 = 0xB,
    kInsertByte3 = 0xC,
    kInsertAt2 = 0xD,
    kInsertBlank2 = 0xE,
    kInsertZero2 = 0xF,
};

}  // namespace

DecodeResult RleDecompress(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    std::size_t ip = 0;
    std::size_t op = 0;
    auto next = [&](std::size_t& value) {
        if (ip >= in.size()) return false;
        value = in[ip++];
        return true;
    };
    while (ip < in.size()) {
        const std::uint8_t control = in[ip++];
        const std::size_t low = control & 0x0F;
        std::size_t count = 0;
        bool copy = false;
        std::size_t fill = 0;
        std::size_t extra = 0;
        switch (control >> 4) {
            case kCopy64:
                if (!next(extra)) return {op, "a compressed row ends inside a command"};
                count = (low << 8) + extra + 64;
                copy = true;
                break;
            case kCopy64Plus4096:
                if (!next(extra)) return {op, "a compressed row ends inside a command"};
                count = (low << 8) + extra + 64 + 4096;
                copy = true;
                break;
            case kCopy96:
                count = low + 96;
                copy = true;
                break;
            case kInsertByte18:
                if (!next(extra) || !next(fill)) return {op, "a compressed row ends inside a command"};
                count = (low << 8) + extra + 18;
                break;
            case kInsertAt17:
            case kInsertBlank17:
            case kInsertZero17:
                if (!next(extra)) return {op, "a compressed row ends inside a command"};
                count = (low << 8) + extra + 17;
                fill = (control >> 4) == kInsertAt17 ? '@' : (control >> 4) == kInsertBlank17 ? ' ' : 0;
                break;
            case kCopy1:
                count = low + 1;
                copy = true;
                break;
            case kCopy17:
                count = low + 17;
                copy = true;
                break;
            case kCopy33:
                count = low + 33;
                copy = true;
                break;
            case kCopy49:
                count = low + 49;
                copy = true;
                break;
            case kInsertByte3:
                if (!next(fill)) return {op, "a compressed row ends inside a command"};
                count = low + 3;
                break;
            case kInsertAt2:
                count = low + 2;
                fill = '@';
                break;
            case kInsertBlank2:
                count = low + 2;
                fill = ' ';
                break;
            case kInsertZero2:
                count = low + 2;
                fill = 0;
                break;
            default: return {op, "a compressed row holds an unknown run-length command"};
        }
        if (count > out.size() - op) return {op, "a compressed row expands past the row length"};
        if (copy) {
            if (count > in.size() - ip) return {op, "a compressed row ends inside a literal run"};
            std::memcpy(out.data() + op, in.data() + ip, count);
            ip += count;
        } else {
            std::memset(out.data() + op, static_cast<int>(fill), count);
        }
        op += count;
    }
    return {op, nullptr};
}

}  // namespace sas::detail
