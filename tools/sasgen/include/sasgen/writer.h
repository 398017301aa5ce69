// Writes .sas7bdat data sets (64-bit little-endian layout) row by row.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sasgen {

// Anything the caller asked for that the file format cannot hold, or an I/O failure.
class WriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class ColumnType { Number, Text };

struct Column {
    std::string name;  // the caller's bytes, in the file's encoding
    ColumnType type = ColumnType::Number;
    std::uint32_t width = 8;  // numbers: 3..8 bytes (short widths drop low mantissa bytes); texts: 1..32767
    std::string label;        // optional
    std::string format;       // optional, as SAS spells it: "DATE9.", "DOLLAR10.2", "$CHAR20."
};

// A SAS missing number: '.' (ordinary), '_' or 'A'..'Z' (special missing .A-.Z, ._).
struct MissingNumber {
    char kind = '.';
};

// One cell. Text is borrowed: it must stay valid until add_row returns.
// A missing number in a text column is written as blanks, as SAS does.
using Value = std::variant<double, MissingNumber, std::string_view>;

enum class Compression { None, Char };

struct Options {
    std::uint16_t encoding = 20;  // SAS encoding code in the header; 20 is UTF-8
    Compression compression = Compression::None;
    std::uint32_t page_size = 8192;  // grown when one row or one subheader would not fit
    std::string dataset_name = "DATASET";
    double timestamp = 2051308800.0;  // 2025-01-01 in seconds since 1960; fixed so output is reproducible
    // A damaged file: the row size subheader announces this many of the rows
    // deleted, while no page marks any. 0 in every sound file.
    std::uint64_t announced_deleted_rows = 0;
};

// Streams rows to disk: memory holds the metadata and one page, whatever the row count.
// A writer destroyed before finish() removes its unfinished file.
class Writer {
  public:
    Writer(const std::filesystem::path& path, std::vector<Column> columns, Options options = {});
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void add_row(std::span<const Value> row);
    // Completes the page in progress and records the row and page counts.
    void finish();

    std::uint64_t rows_written() const;
    std::uint32_t page_size() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// SAS encoding code for a name such as "utf-8", "wlatin1" or "windows-1252"; nullopt if unknown.
std::optional<std::uint16_t> encoding_code(std::string_view name);
// The iconv name for a SAS encoding code, or empty if unknown.
std::string_view iconv_name(std::uint16_t code);

}  // namespace sasgen
