// The commands of SAS's run-length row code (COMPRESS=CHAR, "SASYZCRL"): the
// high nibble of a control byte names the command, the low nibble adds to its
// count. The reader decodes by this table and the fixture writer encodes by it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace sas::rle {

enum class Action : std::uint8_t {
    None,      // no such command: the row is damaged
    Copy,      // count bytes follow, taken as they are
    Fill,      // count copies of the command's own byte
    FillNext,  // count copies of the byte that follows
};

struct Command {
    Action action = Action::None;
    std::uint8_t fill = 0;         // Fill: the byte repeated
    bool countByte = false;        // a byte after the control byte adds to the count
    std::uint16_t nibbleStep = 1;  // what each unit of the low nibble adds
    std::uint16_t base = 0;        // the count when nibble and count byte are 0

    constexpr std::size_t Shortest() const { return base; }
    constexpr std::size_t Longest() const { return base + 15u * nibbleStep + (countByte ? 255u : 0u); }
    // Bytes the command takes, literal bytes aside.
    constexpr std::size_t Size() const { return 1u + (countByte ? 1u : 0u) + (action == Action::FillNext ? 1u : 0u); }
};

inline constexpr std::array<Command, 16> kCommands{{
    {Action::Copy, 0, true, 256, 64},         // 0x0
    {Action::Copy, 0, true, 256, 64 + 4096},  // 0x1
    {Action::Copy, 0, false, 1, 96},          // 0x2
    {},                                       // 0x3
    {Action::FillNext, 0, true, 256, 18},     // 0x4
    {Action::Fill, '@', true, 256, 17},       // 0x5
    {Action::Fill, ' ', true, 256, 17},       // 0x6
    {Action::Fill, 0, true, 256, 17},         // 0x7
    {Action::Copy, 0, false, 1, 1},           // 0x8
    {Action::Copy, 0, false, 1, 17},          // 0x9
    {Action::Copy, 0, false, 1, 33},          // 0xA
    {Action::Copy, 0, false, 1, 49},          // 0xB
    {Action::FillNext, 0, false, 1, 3},       // 0xC
    {Action::Fill, '@', false, 1, 2},         // 0xD
    {Action::Fill, ' ', false, 1, 2},         // 0xE
    {Action::Fill, 0, false, 1, 2},           // 0xF
}};

}  // namespace sas::rle
