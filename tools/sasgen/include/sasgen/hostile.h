// Data sets made to attack a reader: small files whose metadata asks for far
// more than the file holds. Each is well formed but for the one fault it shows,
// and grows with the pages it is given, so that tests take it small and
// benchmarks large.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sasgen {

enum class Hostile {
    RepeatedColumnText,        // every pointer of a meta page points at its one large column text
    RepeatedColumnNames,       // ... at its one large column-name subheader
    RepeatedColumnAttributes,  // ... at its one large column-attributes subheader
    TenMillionColumns,         // 10,000,000 columns, named and laid out by repeated pointers
    OverlappingSubheaders,     // a pointer that starts inside the column text and runs past it
    SharedColumnText,          // every column's name is the same long stretch of column text
    WideText,                  // one text column wider than SAS allows, in one compressed row
    AbsurdRowCount,            // one row on its page, 400,000,000 announced
};

struct HostileOptions {
    std::uint32_t page_size = 4096;
    std::uint32_t pages = 1;      // meta pages that repeat the attack
    std::uint32_t width = 32768;  // WideText: bytes of its column and row
};

std::vector<std::uint8_t> hostile_data_set(Hostile kind, const HostileOptions& options = {});

// "repeated-column-text" and so on, as the command line names them.
std::optional<Hostile> hostile_kind(std::string_view name);
std::string_view hostile_name(Hostile kind);

}  // namespace sasgen
