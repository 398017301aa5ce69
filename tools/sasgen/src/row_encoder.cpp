#include "row_encoder.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

namespace sasgen {
namespace {

constexpr std::uint32_t kLongestText = 32767;

std::string where(const Column& c, std::uint64_t row_number) {
    return "row " + std::to_string(row_number) + ", column '" + c.name + "'";
}

bool valid_missing(char kind) {
    return kind == '.' || kind == '_' || (kind >= 'A' && kind <= 'Z');
}

void put_number(std::uint64_t bits, std::uint32_t width, std::uint8_t* out) {
    // Short widths keep the sign, exponent and high mantissa bytes: the top of the little-endian double.
    std::uint8_t full[8];
    std::memcpy(full, &bits, 8);
    std::memcpy(out, full + (8 - width), width);
}

}  // namespace

std::uint64_t missing_bits(MissingNumber missing) {
    // Byte 5 tells the kinds apart: 0xFE for '.', 0xFF for '._', 0xFD down to 0xE4 for .A to .Z.
    std::uint64_t code = 0xFE;
    if (missing.kind == '_')
        code = 0xFF;
    else if (missing.kind >= 'A' && missing.kind <= 'Z')
        code = 0xFD - static_cast<std::uint64_t>(missing.kind - 'A');
    return 0xFFFF000000000000ull | (code << 40);
}

RowEncoder::RowEncoder(std::span<const Column> columns) : columns_(columns) {
    offsets_.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        const std::string what = "column " + std::to_string(i + 1) + " ('" + c.name + "')";
        if (c.type == ColumnType::Number && (c.width < 3 || c.width > 8)) {
            throw WriteError(what + ": a number is stored in 3 to 8 bytes, not " + std::to_string(c.width));
        }
        if (c.type == ColumnType::Text && (c.width < 1 || c.width > kLongestText)) {
            throw WriteError(what + ": a text is 1 to 32767 bytes wide, not " + std::to_string(c.width));
        }
        offsets_.push_back(row_length_);
        row_length_ += c.width;
    }
}

void RowEncoder::encode(std::span<const Value> row, std::uint64_t row_number, std::span<std::uint8_t> out) const {
    if (row.size() != columns_.size()) {
        throw WriteError("row " + std::to_string(row_number) + " has " + std::to_string(row.size()) + " values for " +
                         std::to_string(columns_.size()) + " columns");
    }
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const Column& c = columns_[i];
        std::uint8_t* cell = out.data() + offsets_[i];
        const Value& v = row[i];
        if (c.type == ColumnType::Number) {
            if (const double* d = std::get_if<double>(&v)) {
                const std::uint64_t bits = std::isnan(*d) ? missing_bits({}) : std::bit_cast<std::uint64_t>(*d);
                put_number(bits, c.width, cell);
            } else if (const MissingNumber* m = std::get_if<MissingNumber>(&v)) {
                if (!valid_missing(m->kind)) {
                    throw WriteError(where(c, row_number) + ": '" + std::string(1, m->kind) +
                                     "' is no SAS missing value (use '.', '_' or 'A' to 'Z')");
                }
                put_number(missing_bits(*m), c.width, cell);
            } else {
                throw WriteError(where(c, row_number) + ": a numeric column takes numbers or missing values, not text");
            }
        } else {
            if (const std::string_view* s = std::get_if<std::string_view>(&v)) {
                if (s->size() > c.width) {
                    throw WriteError(where(c, row_number) + ": text of " + std::to_string(s->size()) +
                                     " bytes does not fit its width of " + std::to_string(c.width));
                }
                std::memcpy(cell, s->data(), s->size());
                std::memset(cell + s->size(), ' ', c.width - s->size());
            } else if (std::holds_alternative<MissingNumber>(v)) {
                std::memset(cell, ' ', c.width);
            } else {
                throw WriteError(where(c, row_number) + ": a text column takes text, not a number");
            }
        }
    }
}

}  // namespace sasgen
