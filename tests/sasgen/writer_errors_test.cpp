// What the writer refuses, and that it says what and where.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readstat_runner.h"
#include "sasgen/writer.h"

namespace sasgen::test {
namespace {

// One refusal: either the constructor or add_row has to throw a WriteError whose text contains
// message.
struct ErrorCase {
    std::string name;
    std::vector<Column> columns;
    std::vector<Value> row;  // empty: the constructor must refuse already
    std::string message;     // part of the error text
    // Defaulted so that a case can leave it out; the data set name case is the one that sets it.
    Options options = {};
};

// gtest finds this through argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class SasgenWriterRefuses : public ::testing::TestWithParam<ErrorCase> {};

// Builds the writer and, for cases with a row, adds that row. Getting past the expected throw
// fails the test, and any exception other than WriteError also fails it, because gtest reports
// what the handler does not catch.
TEST_P(SasgenWriterRefuses, WithAMessageSayingWhere) {
    const ErrorCase& c = GetParam();
    TempDir dir;
    const auto file = dir.path() / "bad.sas7bdat";
    try {
        Writer w(file, c.columns, c.options);
        // Reached when the constructor did not throw, which is already wrong for a case without a
        // row.
        ASSERT_FALSE(c.row.empty()) << "the writer accepted the columns";
        w.add_row(c.row);
        FAIL() << "the writer accepted the row";
    } catch (const WriteError& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // The writer's scope has ended here, whether its constructor or add_row threw, so a file it
    // had begun must be gone by now.
    EXPECT_FALSE(std::filesystem::exists(file)) << "an unfinished file was left behind";
}

const Column kNumber{"X", ColumnType::Number, 8, "", ""};
// Four bytes wide: "chevrolet" with 9 and "too long" with 8 are refused, while "fine" just fits.
const Column kText{"MAKE", ColumnType::Text, 4, "", ""};

// Case names become part of the test names, so they must be unique and use letters, digits and
// underscores. row_without_columns passes one default Value because an empty row would mean that
// the constructor has to refuse.
INSTANTIATE_TEST_SUITE_P(
    Writer, SasgenWriterRefuses,
    ::testing::Values(
        ErrorCase{"text_wider_than_column",
                  {kNumber, kText},
                  {1.0, "chevrolet"},
                  "row 1, column 'MAKE': text of 9 bytes does not fit its width of 4"},
        ErrorCase{"text_in_numeric_column", {kNumber}, {"18"}, "row 1, column 'X': a numeric column takes numbers"},
        ErrorCase{"number_in_text_column", {kText}, {18.0}, "row 1, column 'MAKE': a text column takes text"},
        ErrorCase{"unknown_missing_kind", {kNumber}, {MissingNumber{'?'}}, "'?' is no SAS missing value"},
        ErrorCase{"too_few_values", {kNumber, kText}, {1.0}, "row 1 has 1 values for 2 columns"},
        ErrorCase{"row_without_columns", {}, {Value{}}, "row 1: a data set without columns holds no rows"},
        ErrorCase{"number_of_two_bytes",
                  {{"N", ColumnType::Number, 2, "", ""}},
                  {},
                  "column 1 ('N'): a number is stored in 3 to 8 bytes, not 2"},
        ErrorCase{"text_of_no_bytes", {{"T", ColumnType::Text, 0, "", ""}}, {}, "column 1 ('T'): a text is 1 to 32767"},
        ErrorCase{"label_longer_than_a_text_block",
                  {{"L", ColumnType::Number, 8, std::string(40000, 'l'), ""}},
                  {},
                  "column 1 ('L') label: text of 40000 bytes is longer than a column text block holds"},
        ErrorCase{"data_set_name_over_64_bytes",
                  {kNumber},
                  {},
                  "data set name",
                  Options{.dataset_name = std::string(65, 'D')}}),
    [](const ::testing::TestParamInfo<ErrorCase>& testCase) { return testCase.param.name; });

// The message must contain the whole path, so that a failure tells the user which file was meant.
TEST(SasgenWriter, CannotCreateSaysWhichFile) {
    try {
        Writer w("/nonexistent-folder/x.sas7bdat", {kNumber});
        FAIL() << "a file was created in a folder that does not exist";
    } catch (const WriteError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot create /nonexistent-folder/x.sas7bdat"), std::string::npos)
            << e.what();
    }
}

// A refused row must leave no trace: the rows before and after it end up next to each other in the
// file.
TEST(SasgenWriter, RefusedRowLeavesTheWriterUsable) {
    if (!readstat_available()) GTEST_SKIP() << "the readstat command is not installed (Debian package readstat)";
    TempDir dir;
    const auto file = dir.path() / "after_error.sas7bdat";
    Writer w(file, {kNumber, kText});
    const std::vector<Value> good{1.0, "ok"}, bad{2.0, "too long"}, also_good{3.0, "fine"};
    w.add_row(good);
    EXPECT_THROW(w.add_row(bad), WriteError);
    w.add_row(also_good);
    // The file is read back after finish, when the writer has completed it.
    w.finish();
    EXPECT_EQ(w.rows_written(), 2u);
    const ReadstatTable t = read_with_readstat(file);
    ASSERT_EQ(t.rows.size(), 2u);
    // Index 1 is the third row offered, since the refused second one takes no place.
    EXPECT_EQ(t.rows[1][1].text, "fine");
}

// A row of 20000 bytes cannot fit the 4096 asked for. The page has to reach at least 20040 bytes
// and stay a multiple of 1024, so the smallest size that passes is 20480.
TEST(SasgenWriter, GrowsThePageToHoldOneRow) {
    TempDir dir;
    Writer w(dir.path() / "wide.sas7bdat", {{"T", ColumnType::Text, 20000, "", ""}}, Options{.page_size = 4096});
    EXPECT_GE(w.page_size(), 20000u + 40u);
    EXPECT_EQ(w.page_size() % 1024, 0u);
}

}  // namespace
}  // namespace sasgen::test
