/*
 * Writes a table of generated values to a file, one row at a time. Ten columns give a fixed table
 * with named columns and missing values; another count gives columns that alternate between
 * numbers and text. Column definitions and row fillers come in pairs that must agree in order and
 * type, and one generator and one row buffer serve the whole run.
 */
#include "bench_data.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "sasgen/random.h"

namespace sasgen::cli {
namespace {

// Must equal the length of standard_columns and cover the indexes that fill_standard writes, 0 to
// 9.
constexpr std::size_t kStandardColumns = 10;

using sasgen::Random;

constexpr std::array<std::string_view, 12> kCities{"Berlin", "Oslo",   "Lisbon", "Rome",   "Paris", "Vienna",
                                                   "Prague", "Dublin", "Madrid", "Athens", "Bern",  "Copenhagen"};
constexpr std::array<std::string_view, 8> kProducts{"tea",   "coffee beans",      "green tea leaves",
                                                    "cocoa", "oat milk 1l",       "whole wheat bread",
                                                    "jam",   "sparkling water 6x"};
constexpr std::array<std::string_view, 6> kComments{
    "", "", "ok", "delivered late", "customer asked for a call back before noon", "damaged box, refund issued"};

std::vector<Column> standard_columns() {
    return {
        {"ID", ColumnType::Number, 8, "Row number", ""},
        {"PRICE", ColumnType::Number, 8, "Unit price", "DOLLAR10.2"},
        {"QTY", ColumnType::Number, 8, "Quantity", ""},
        {"RATIO", ColumnType::Number, 8, "", ""},
        {"SCORE", ColumnType::Number, 8, "", "BEST12."},
        {"CITY", ColumnType::Text, 16, "City", ""},
        {"PRODUCT", ColumnType::Text, 24, "", ""},
        {"CODE", ColumnType::Text, 8, "", ""},
        {"COMMENT", ColumnType::Text, 64, "Free text", ""},
        {"FLAG", ColumnType::Text, 1, "", ""},
    };
}

// Three columns come out as C1 number, C2 text, C3 number; fill_wide relies on the same parity.
std::vector<Column> wide_columns(std::size_t n) {
    std::vector<Column> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i].name = "C" + std::to_string(i + 1);
        out[i].type = i % 2 == 0 ? ColumnType::Number : ColumnType::Text;
        out[i].width = 8;
    }
    return out;
}

// v must hold ten values. code belongs to the caller because v[7] is set from a view of it, and
// the text has to outlive this call until the row is added.
void fill_standard(std::uint64_t row, Random& rng, std::vector<Value>& v, std::string& code) {
    v[0] = static_cast<double>(row + 1);
    v[1] = rng.below(30) == 0 ? Value{MissingNumber{}} : Value{static_cast<double>(rng.below(100000)) / 100.0};
    // One draw decides both kinds of missing value: 0 and 1 of 40 each take one, and the other 38
    // give a quantity from 0 to 999.
    const std::uint64_t q = rng.below(40);
    v[2] = q == 0   ? Value{MissingNumber{'A'}}
           : q == 1 ? Value{MissingNumber{}}
                    : Value{static_cast<double>(rng.below(1000))};
    v[3] = rng.unit();
    // Gives multiples of an eighth: a draw of 0.75 becomes 500, then 62.5.
    v[4] = rng.below(10) == 0 ? Value{MissingNumber{}} : Value{std::round((rng.unit() - 0.5) * 2000.0) / 8.0};
    v[5] = kCities[rng.below(kCities.size())];
    v[6] = kProducts[rng.below(kProducts.size())];
    code.assign("K");
    code += std::to_string(rng.below(100000));
    v[7] = std::string_view(code);
    v[8] = kComments[rng.below(kComments.size())];
    v[9] = std::string_view(rng.below(2) ? "Y" : "N");
}

void fill_wide(std::uint64_t row, Random& rng, std::vector<Value>& v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Numbers count through the table: with 4 columns, row 2 gets 8 and 10. Text is cut to the
        // column width of 8, so Copenhagen becomes Copenhag.
        if (i % 2 == 0)
            v[i] = static_cast<double>(row * v.size() + i);
        else
            v[i] = kCities[rng.below(kCities.size())].substr(0, 8);
    }
}

}  // namespace

void write_bench(std::uint64_t rows, std::size_t columns, const Options& options, const std::filesystem::path& out) {
    const bool standard = columns == kStandardColumns;
    Writer writer(out, standard ? standard_columns() : wide_columns(columns), options);
    Random rng;
    std::vector<Value> values(columns);
    std::string code;
    for (std::uint64_t r = 0; r < rows; ++r) {
        if (standard)
            fill_standard(r, rng, values, code);
        else
            fill_wide(r, rng, values);
        writer.add_row(values);
    }
    writer.finish();
}

}  // namespace sasgen::cli
