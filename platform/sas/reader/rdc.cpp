#include "rdc.h"

#include <cstring>

namespace sas::detail {

DecodeResult RdcDecompress(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    constexpr const char* kTruncated = "a compressed row ends inside a command";
    constexpr const char* kTooLong = "a compressed row expands past the row length";
    std::size_t ip = 0;
    std::size_t op = 0;
    unsigned controlBits = 0;
    unsigned controlMask = 0;
    while (ip < in.size()) {
        if (controlMask == 0) {
            if (in.size() - ip < 2) return {op, kTruncated};
            controlBits = (unsigned{in[ip]} << 8) | in[ip + 1];
            ip += 2;
            controlMask = 0x8000;
            if (ip >= in.size()) break;
        }
        const bool literal = (controlBits & controlMask) == 0;
        controlMask >>= 1;
        if (literal) {
            if (op >= out.size()) return {op, kTooLong};
            out[op++] = in[ip++];
            continue;
        }
        const unsigned command = in[ip] >> 4;
        std::size_t count = in[ip] & 0x0F;
        ++ip;
        auto need = [&](std::size_t n) { return in.size() - ip >= n; };
        if (command == 0 || command == 1) {  // runs of one byte
            if (command == 1) {
                if (!need(1)) return {op, kTruncated};
                count += (std::size_t{in[ip++]} << 4) + 19;
            } else {
                count += 3;
            }
            if (!need(1)) return {op, kTruncated};
            if (count > out.size() - op) return {op, kTooLong};
            std::memset(out.data() + op, in[ip++], count);
            op += count;
            continue;
        }
        // back references into what this row has produced so far
        if (!need(1)) return {op, kTruncated};
        const std::size_t distance = count + 3 + (std::size_t{in[ip++]} << 4);
        if (command == 2) {
            if (!need(1)) return {op, kTruncated};
            count = std::size_t{in[ip++]} + 16;
        } else {
            count = command;
        }
        if (distance > op) return {op, "a compressed row refers to bytes before its start"};
        if (count > out.size() - op) return {op, kTooLong};
        for (std::size_t i = 0; i < count; ++i, ++op) out[op] = out[op - distance];
    }
    return {op, nullptr};
}

}  // namespace sas::detail
