// The file header: magic, layout (32/64-bit, byte order), encoding, pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "bytes.h"

namespace sas::detail {

struct Header {
    bool wide = false;   // 64-bit layout: 8-byte words and pointers
    bool little = true;  // byte order of every integer and number
    std::uint8_t encodingCode = 0;
    std::uint32_t headerLength = 0;
    std::uint32_t pageSize = 0;
    std::uint64_t pageCount = 0;
    std::string datasetName;
    std::string release;  // tells Stat/Transfer's files (where their rows start), nothing else

    std::size_t WordSize() const { return wide ? 8 : 4; }
    std::size_t PageHeaderSize() const { return wide ? 40 : 24; }
    std::size_t PointerSize() const { return wide ? 24 : 12; }
};

// The first bytes needed to parse the header.
inline constexpr std::size_t kHeaderProbeSize = 1024;
inline constexpr std::uint32_t kMaxPageSize = 64u << 20;

// first holds up to kHeaderProbeSize bytes of the file.
Header ParseHeader(Bytes first, std::uint64_t fileSize, const std::string& displayName);

}  // namespace sas::detail
