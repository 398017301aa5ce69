// Files from the writer, read back by readstat: the same names, values and row order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "readstat_runner.h"
#include "sasgen/writer.h"

namespace sasgen::test {
namespace {

using Cell = std::variant<double, MissingNumber, std::string>;
using Row = std::vector<Cell>;

// One file to write and read back. The name becomes part of the test name, so it must be unique
// and made of letters, digits and underscores.
struct Case {
    std::string name;
    std::vector<Column> columns;
    std::vector<Row> rows;
    Options options = {};
    std::vector<Row> expected = {};  // when it differs from rows: what a reader must see
    std::string encoding = "UTF-8";  // as readstat names it
};

// Width is the stored size in bytes; below 8 the low mantissa bytes are lost, so such cases need
// values that survive or an expected list.
Column number(std::string name, std::uint32_t width = 8) {
    return {std::move(name), ColumnType::Number, width, "", ""};
}
// Width counts bytes, not characters: "日本語" takes 9 bytes in UTF-8 and fills a column of width 9.
Column text(std::string name, std::uint32_t width) {
    return {std::move(name), ColumnType::Text, width, "", ""};
}

// The default code 20 goes with the "UTF-8" that a Case expects by default. A case passing another
// code, such as 62, must set its encoding name too.
Options with(Compression c, std::uint32_t page_size = 8192, std::uint16_t encoding = 20) {
    Options o;
    o.compression = c;
    o.page_size = page_size;
    o.encoding = encoding;
    return o;
}

// Writes all rows of the case and finishes the file. A WriteError is not caught here, so it ends
// the calling test as a failure.
void write(const std::filesystem::path& file, const Case& c) {
    Writer w(file, c.columns, c.options);
    std::vector<Value> values;
    for (const Row& row : c.rows) {
        values.clear();
        for (const Cell& cell : row) {
            std::visit(
                [&](const auto& v) {
                    // Texts are handed over as views into c.rows. v is a reference to the cell
                    // itself, so the view stays valid through add_row; taking v by value would
                    // leave it pointing at a dead copy.
                    if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                        values.emplace_back(std::string_view(v));
                    else
                        values.emplace_back(v);
                },
                cell);
        }
        w.add_row(values);
    }
    w.finish();
}

std::string without_trailing_blanks(std::string s) {
    // For a text of blanks, find_last_not_of returns npos, and npos + 1 wraps to 0, so everything
    // is erased. For "ab  " it returns 1 and erasing starts at 2.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Compares one cell by the kind that was written. The ASSERT macros return from this helper alone,
// so the test goes on to the next cell and can report several bad ones.
void expect_cell(const Cell& want, const CsvField& got, const std::string& where) {
    if (const double* d = std::get_if<double>(&want)) {
        ASSERT_FALSE(got.quoted) << where << ": a number came back as text \"" << got.text << "\"";
        // A NaN is expected back as a missing number: an empty, unquoted field.
        if (std::isnan(*d)) {
            EXPECT_EQ(got.text, "") << where;
            return;
        }
        // std::stod throws on an empty text, so a missing value is ruled out first.
        ASSERT_FALSE(got.text.empty()) << where << ": " << *d << " came back missing";
        // The tolerance below is relative to the value written: for 1e300 it is 1e287, while for
        // 0.0 it is zero and the number must come back equal.
        const double read = std::stod(got.text);
        // readstat prints 14 significant digits.
        EXPECT_LE(std::fabs(read - *d), std::fabs(*d) * 1e-13) << where << ": wrote " << *d << ", read " << got.text;
    } else if (std::holds_alternative<MissingNumber>(want)) {
        // The kind of missing value is not compared: '.', '_' and 'A' are all expected as the same
        // empty field.
        EXPECT_FALSE(got.quoted) << where;
        EXPECT_EQ(got.text, "") << where << ": a missing number came back as " << got.text;
    } else {
        // The quotes are what tells an empty text from a missing number.
        EXPECT_TRUE(got.quoted) << where;
        // Blanks are trimmed from the wanted text alone, so padding that readstat returned would
        // fail the comparison.
        EXPECT_EQ(got.text, without_trailing_blanks(std::get<std::string>(want))) << where;
    }
}

// Lets gtest show the case's name in place of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ReadBackByReadstat : public ::testing::TestWithParam<Case> {};

// Writes the case, checks the file's size, then compares readstat's metadata, names and cells with
// what went in. Cases are skipped, not failed, where the command is absent.
TEST_P(ReadBackByReadstat, SameNamesAndValues) {
    if (!readstat_available()) GTEST_SKIP() << "the readstat command is not installed (Debian package readstat)";
    const Case& c = GetParam();
    TempDir dir;
    const auto file = dir.path() / "case.sas7bdat";
    write(file, c);

    const auto size = std::filesystem::file_size(file);
    // The header takes 8192 bytes. The check uses the page size asked for, so a case's row should
    // fit it: a page that the writer enlarges need not be a multiple of that size.
    EXPECT_EQ((size - 8192) % c.options.page_size, 0u) << "a file is its header and whole pages";

    const ReadstatTable table = read_with_readstat(file);
    // at() throws when the key is absent, so a readstat run without metadata ends the test here.
    EXPECT_EQ(table.metadata.at("Columns"), std::to_string(c.columns.size()));
    EXPECT_EQ(table.metadata.at("Rows"), std::to_string(c.rows.size()));
    EXPECT_EQ(table.metadata.at("Text encoding"), c.encoding);

    std::vector<std::string> names;
    for (const Column& col : c.columns) names.push_back(col.name);
    // Other encodings are left out because the case holds its names in the file's own bytes, such
    // as "CAF\xc9", while texts are expected back as UTF-8.
    if (c.encoding == "UTF-8") {
        EXPECT_EQ(table.names, names);
    }

    // An empty expected list means that the rows must come back as written.
    const std::vector<Row>& expected = c.expected.empty() ? c.rows : c.expected;
    // This and the size check in the loop guard the indexing that follows.
    ASSERT_EQ(table.rows.size(), expected.size());
    for (std::size_t r = 0; r < expected.size(); ++r) {
        ASSERT_EQ(table.rows[r].size(), expected[r].size()) << "row " << r + 1;
        for (std::size_t k = 0; k < expected[r].size(); ++k) {
            expect_cell(expected[r][k], table.rows[r][k],
                        "row " + std::to_string(r + 1) + ", column " + c.columns[k].name);
        }
    }
}

// Also used in a text column, where the texts case expects an empty text back.
const MissingNumber kMissing{};

// The first column holds the row's index, so a lost, repeated or misplaced row shows. Missing
// values come every 7 rows and words every 5, so their pairs repeat after 35 rows. Row 8 is 8,
// 2.0, "beta gamma delta"; the quarters are exact in binary.
std::vector<Row> counting_rows(std::size_t n) {
    std::vector<Row> rows;
    const std::vector<std::string> words{"alpha", "", "  padded", "beta gamma delta", std::string(30, 'z')};
    for (std::size_t i = 0; i < n; ++i) {
        Cell maybe = i % 7 == 0 ? Cell{kMissing} : Cell{static_cast<double>(i) * 0.25};
        rows.push_back({static_cast<double>(i), maybe, words[i % words.size()]});
    }
    return rows;
}

// Runs of every length around the compression commands' limits, of blanks, '@' and other bytes.
std::vector<Row> run_length_rows() {
    std::vector<Row> rows;
    // The angle brackets fence each run, so blanks are not trimmed as trailing ones and the run
    // keeps its length. The longest text, 400 bytes and two brackets, sets the width of 402 in the
    // case that uses these rows.
    for (const char b : {' ', '@', 'x'}) {
        for (const std::size_t n : {1, 2, 3, 4, 16, 17, 18, 19, 20, 272, 273, 274, 290, 400}) {
            std::string s = "<" + std::string(n, b) + ">";
            rows.push_back({static_cast<double>(n), s});
        }
    }
    // Texts without repeats, for the limits on literals. The characters stay between '!' and 'z',
    // so none is a blank that would be trimmed, and neighbours differ by 7 or by 83 where the
    // remainder wraps.
    for (const std::size_t n : {1, 16, 17, 32, 33, 48, 49, 63, 64, 65, 319, 320, 321, 400}) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('!' + (i * 7) % 90);  // no two alike in a row
        rows.push_back({0.0, s});
    }
    return rows;
}

// NUL runs come from numbers (readstat ends texts at a NUL): k zeros, then ones, whose low 6 bytes are NUL.
std::vector<Row> zero_run_rows(std::size_t columns) {
    std::vector<Row> rows;
    // A zero is 8 NUL bytes, so 33, 34 and 35 zeros give 264, 272 and 280 bytes, before any that a
    // neighbouring 1.0 adds. With 40 columns, the last count makes the whole row NUL.
    for (const std::size_t zeros : {0, 1, 2, 3, 33, 34, 35, 40}) {
        Row row;
        for (std::size_t i = 0; i < columns; ++i) row.emplace_back(i < zeros ? 0.0 : 1.0);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<Column> numbers(std::size_t n) {
    std::vector<Column> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(number("x" + std::to_string(i)));
    return out;
}

// Narrow columns keep the row, and so the page, small: then names, attributes and texts
// each need several subheaders spread over several meta pages.
std::vector<Column> many_columns(std::size_t n) {
    // Even columns are numbers of 3 bytes and odd ones texts of 1 byte, so 1200 columns make a row
    // of 600 * 3 + 600 = 2400 bytes, which fits a page of 4096.
    std::vector<Column> out;
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(i % 2 ? text("TEXT_COLUMN_" + std::to_string(i), 1) : number("N" + std::to_string(i), 3));
    }
    return out;
}

// The even and odd columns must match many_columns, or the writer would refuse the values. With 5
// rows the largest number is 4 * 1000 + 1198 = 5198, below 8192, up to which 3 bytes hold every
// whole number. Each text is one digit, as its column is one byte wide.
std::vector<Row> many_column_rows(std::size_t columns, std::size_t rows) {
    std::vector<Row> out(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t i = 0; i < columns; ++i) {
            if (i % 2)
                out[r].emplace_back(std::in_place_type<std::string>, std::to_string((r + i) % 10));
            else
                out[r].emplace_back(static_cast<double>(r * 1000 + i));  // exact in 3 bytes
        }
    }
    return out;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Cases that change a value on the way list what must come back. In truncated_number_widths,
// 2097153 is 2^21 + 1 and needs 22 significant bits, but 4 bytes keep 21, so 2097152 is expected.
// The paired cases over many pages use the same rows with and without compression, and their
// 4096-byte pages force the data or the column descriptions to spread.
INSTANTIATE_TEST_SUITE_P(
    Writer, ReadBackByReadstat,
    ::testing::Values(
        Case{"numbers",
             {number("x")},
             {{0.0},
              {-0.0},
              {1.0},
              {-1.5},
              {1e300},
              {123456789.125},
              {3.141592653589793},
              {1e-5},
              {4503599627370497.0}}},
        Case{"missing_numbers",
             {number("kind"), number("value")},
             {{1.0, MissingNumber{'.'}},
              {2.0, MissingNumber{'_'}},
              {3.0, MissingNumber{'A'}},
              {4.0, MissingNumber{'Z'}},
              {5.0, kNaN}}},
        Case{"texts",
             {text("t", 12), number("n")},
             {{"", 1.0},
              {"   ", 2.0},
              {"full width!!", 3.0},
              {"  leading", 4.0},
              {"say \"hi\", ok", 5.0},
              {kMissing, 6.0}},
             {},
             {{"", 1.0}, {"", 2.0}, {"full width!!", 3.0}, {"  leading", 4.0}, {"say \"hi\", ok", 5.0}, {"", 6.0}}},
        Case{"utf8_names_and_texts",
             {text("Größe", 12), text("名前", 9), number("Ünit")},
             {{"weiß", "日本語", 1.0}, {"€", "", 2.0}}},
        Case{"windows_1252",
             {text("CAF\xc9", 8)},
             {{"cr\xe8me"}, {"\x80 5"}},
             with(Compression::None, 8192, 62),
             {{"crème"}, {"€ 5"}},
             "WINDOWS-1252"},
        Case{"no_rows", {number("a"), text("b", 3)}, {}},
        Case{"truncated_number_widths",
             {number("w3", 3), number("w4", 4), number("w5", 5), number("w6", 6), number("w7", 7)},
             {{8192.0, 2097152.0, 536870912.0, 137438953472.0, 35184372088832.0},
              {-8193.0, 2097153.0, 0.5, -0.25, 1.0},
              {MissingNumber{'A'}, kMissing, MissingNumber{'_'}, kMissing, kMissing}},
             {},
             // Short widths drop the low mantissa bytes: 8193 needs a 14th bit that 3 bytes lack.
             {{8192.0, 2097152.0, 536870912.0, 137438953472.0, 35184372088832.0},
              {-8192.0, 2097152.0, 0.5, -0.25, 1.0},
              {kMissing, kMissing, kMissing, kMissing, kMissing}}},
        Case{"char_compression_runs", {number("n"), text("s", 402)}, run_length_rows(), with(Compression::Char)},
        // Rows RLE would lengthen are stored as they are, among rows that shrink.
        Case{"char_compression_rows_that_do_not_shrink",
             {text("s", 20)},
             {{"abcdefghijklmnopqrst"}, {""}, {"ABCDEFGHIJKLMNOPQRST"}, {"a"}, {"0123456789abcdefghij"}},
             with(Compression::Char)},
        Case{"char_compression_zero_runs", numbers(40), zero_run_rows(40), with(Compression::Char)},
        Case{"char_compression_mixed_rows",
             {number("i"), number("q"), text("s", 40)},
             counting_rows(50),
             with(Compression::Char)},
        Case{"rows_over_many_pages",
             {number("i"), number("q"), text("s", 40)},
             counting_rows(3000),
             with(Compression::None, 4096)},
        Case{"compressed_rows_over_many_pages",
             {number("i"), number("q"), text("s", 40)},
             counting_rows(3000),
             with(Compression::Char, 4096)},
        Case{"columns_over_several_meta_pages", many_columns(1200), many_column_rows(1200, 5),
             with(Compression::None, 4096)},
        Case{"compressed_columns_over_several_meta_pages", many_columns(1200), many_column_rows(1200, 5),
             with(Compression::Char, 4096)}),
    [](const ::testing::TestParamInfo<Case>& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace sasgen::test
