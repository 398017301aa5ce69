// Renders each kind of metadata subheader into bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "text_pool.h"

namespace sasgen {

struct Subheader {
    std::vector<std::uint8_t> bytes;
    std::uint8_t type = 0;  // pointer type: 1 for column metadata and anything in a compressed file
};

struct AttributeEntry {
    std::uint64_t offset;
    std::uint32_t width;
    bool number;
    bool long_name;
};

struct FormatEntry {
    TextRef format, label;
    std::uint16_t width = 0, decimals = 0;
};

// Where a kind of subheader first and last appears: page from 1, pointer position from 1; 0 if absent.
struct Appearance {
    std::uint64_t first_page = 0, first_position = 0, last_page = 0, last_position = 0;
};

struct RowSizeFields {
    std::uint64_t row_length = 0;
    std::uint64_t row_count = 0;
    std::uint64_t page_size = 0;
    std::uint64_t page_count = 0;
    std::uint64_t mix_page_rows = 0;
    std::uint64_t data_page_rows = 0;  // rows on a full data page; 0 when compressed
    std::uint64_t column_count = 0;
    std::uint64_t meta_pages = 0, subheaders_on_last_meta_page = 0;
    std::uint16_t text_subheaders = 0, longest_name = 0, longest_label = 0;
    CreatorRefs creator;
};

struct CountsFields {
    std::uint64_t longest_column_subheader = 0;
    Appearance attributes, text, names;
};

inline constexpr std::size_t kRowCountField = 48;
inline constexpr std::size_t kDeletedRowCountField = 56;
inline constexpr std::size_t kPageCountField = 560;

std::vector<std::uint8_t> column_text_subheader(std::span<const std::uint8_t> block);
std::vector<std::uint8_t> column_name_subheader(std::span<const TextRef> names);
std::vector<std::uint8_t> column_attributes_subheader(std::span<const AttributeEntry> columns);
std::vector<std::uint8_t> format_subheader(const FormatEntry& entry);
std::vector<std::uint8_t> column_size_subheader(std::uint64_t column_count);
std::vector<std::uint8_t> counts_subheader(const CountsFields& fields);
std::vector<std::uint8_t> row_size_subheader(const RowSizeFields& fields);

}  // namespace sasgen
