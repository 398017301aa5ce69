#include "rle.h"

#include <algorithm>
#include <array>

#include "sas/rle_commands.h"

namespace sasgen {
namespace {

using sas::rle::Action;
using sas::rle::Command;
using sas::rle::kCommands;

constexpr std::size_t kNoCommand = kCommands.size();

// ReadStat, which reads back what we write in tests and benchmarks, lacks 0x1
// and 0x2 and scales 0x4's nibble otherwise: those are never written.
constexpr bool written(std::size_t code) {
    return kCommands[code].action != Action::None && code != 0x1 && code != 0x2 && code != 0x4;
}

constexpr bool has_own_fill(std::uint8_t b) {
    for (std::size_t code = 0; code < kCommands.size(); ++code) {
        if (written(code) && kCommands[code].action == Action::Fill && kCommands[code].fill == b) return true;
    }
    return false;
}

// A byte with a command of its own is always written with it.
constexpr bool repeats(const Command& c, std::uint8_t b) {
    return c.action == Action::Fill ? c.fill == b : c.action == Action::FillNext && !has_own_fill(b);
}

// The written command that carries n bytes in the fewest bytes, among those serve() accepts.
template <typename Serves>
constexpr std::size_t cheapest(std::size_t n, Serves serves) {
    std::size_t best = kNoCommand;
    for (std::size_t code = 0; code < kCommands.size(); ++code) {
        const Command& c = kCommands[code];
        if (!written(code) || !serves(c) || n < c.Shortest() || n > c.Longest()) continue;
        if (best == kNoCommand || c.Size() < kCommands[best].Size()) best = code;
    }
    return best;
}

struct Reach {
    std::size_t shortest = 0, longest = 0;
};

template <typename Serves>
constexpr Reach reach(Serves serves) {
    Reach r{~std::size_t{0}, 0};
    for (std::size_t code = 0; code < kCommands.size(); ++code) {
        if (!written(code) || !serves(kCommands[code])) continue;
        r.shortest = std::min(r.shortest, kCommands[code].Shortest());
        r.longest = std::max(r.longest, kCommands[code].Longest());
    }
    return r;
}

constexpr std::size_t kLongestLiteral = reach([](const Command& c) { return c.action == Action::Copy; }).longest;

constexpr std::array<Reach, 256> kRuns = [] {
    std::array<Reach, 256> runs{};
    for (std::size_t b = 0; b < runs.size(); ++b) {
        runs[b] = reach([b](const Command& c) { return repeats(c, static_cast<std::uint8_t>(b)); });
    }
    return runs;
}();

// The control byte and the count byte, if the command has one.
void put_command(std::size_t code, std::size_t count, std::vector<std::uint8_t>& out) {
    const Command& c = kCommands[code];
    const std::size_t beyond = count - c.base;
    const std::size_t nibble = std::min<std::size_t>(15, beyond / c.nibbleStep);
    out.push_back(static_cast<std::uint8_t>(code << 4 | nibble));
    if (c.countByte) out.push_back(static_cast<std::uint8_t>(beyond - nibble * c.nibbleStep));
}

void put_literal(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out) {
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), kLongestLiteral);
        put_command(cheapest(n, [](const Command& c) { return c.action == Action::Copy; }), n, out);
        out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        bytes = bytes.subspan(n);
    }
}

void put_run(std::uint8_t b, std::size_t n, std::vector<std::uint8_t>& out) {
    const std::size_t code = cheapest(n, [b](const Command& c) { return repeats(c, b); });
    put_command(code, n, out);
    if (kCommands[code].action == Action::FillNext) out.push_back(b);
}

}  // namespace

void rle_compress(std::span<const std::uint8_t> row, std::vector<std::uint8_t>& out) {
    out.clear();
    std::size_t literal_start = 0;
    std::size_t i = 0;
    while (i < row.size()) {
        const std::uint8_t b = row[i];
        const std::size_t limit = std::min(kRuns[b].longest, row.size() - i);
        std::size_t run = 1;
        while (run < limit && row[i + run] == b) ++run;
        // A run shorter than its shortest command stays in the literal.
        if (run >= kRuns[b].shortest) {
            put_literal(row.subspan(literal_start, i - literal_start), out);
            put_run(b, run, out);
            literal_start = i + run;
        }
        i += run;
    }
    put_literal(row.subspan(literal_start), out);
}

}  // namespace sasgen
