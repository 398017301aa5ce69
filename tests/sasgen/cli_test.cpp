// The sasgen command: JSON input, benchmark tables, wide tables, the forms of its command line it
// accepts and refuses, and its failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "file_contents.h"
#include "readstat_runner.h"

namespace sasgen::test {
namespace {

using veldrin::testing::ReadFileText;

// The command is run as a separate program, so the tests see what a user sees: exit code, standard
// output, standard error and the file written.
const std::string kSasgen = SASGEN_EXE;
const std::filesystem::path kExamples = SASGEN_EXAMPLES_DIR;

// Binary mode keeps line ends and bytes as given on every system. The stream is a temporary,
// closed before the path is returned, so the command finds the file complete.
std::filesystem::path write_text(const TempDir& dir, const std::string& name, const std::string& text) {
    const auto p = dir.path() / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

// Most of these tests read the result back with readstat, a program independent of sasgen, so a
// mistake shared by a writer and a reader of our own would not pass unseen. Without it the whole
// group is skipped, and each test gets a folder of its own.
class SasgenCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!readstat_available()) GTEST_SKIP() << "the readstat command is not installed (Debian package readstat)";
    }
    TempDir dir_;
};

TEST_F(SasgenCommand, JsonDescriptionIsWrittenAsGiven) {
    // The rows try the different forms a cell can take: null, ".A" and "._" in the number column,
    // and plain text, blanks and hex bytes in the others. The hex bytes e9 e9 are read in wlatin1
    // as two letters é.
    const auto in = write_text(dir_, "in.json", R"({
      "encoding": "wlatin1", "compression": "char", "name": "CARS",
      "columns": [{"name": "MPG", "type": "number", "label": "Miles per gallon", "format": "5.1"},
                  {"name": "MARQUE", "type": "char", "width": 12},
                  {"name": "RAW", "type": "char", "width": 2}],
      "rows": [[18, "Citroën", {"hex": "e9e9"}], [null, "", null], [".A", "   ", "x"], ["._", "Škoda", ""]]})");
    const auto out = dir_.path() / "cars.sas7bdat";
    const ProgramResult r = run_program({kSasgen, in.string(), out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const ReadstatTable t = read_with_readstat(out);
    EXPECT_EQ(t.metadata.at("Table name"), "CARS");
    EXPECT_EQ(t.metadata.at("Text encoding"), "WINDOWS-1252");
    EXPECT_EQ(t.names, (std::vector<std::string>{"MPG", "MARQUE", "RAW"}));
    ASSERT_EQ(t.rows.size(), 4u);
    // Every missing number comes out as an empty cell, whichever form it was given in, and so does
    // a text of blanks. Numbers are written by readstat with six decimals, hence 18.000000.
    const std::vector<std::vector<std::string>> want{
        {"18.000000", "Citroën", "éé"}, {"", "", ""}, {"", "", "x"}, {"", "Škoda", ""}};
    for (std::size_t i = 0; i < want.size(); ++i) {
        for (std::size_t k = 0; k < want[i].size(); ++k) EXPECT_EQ(t.rows[i][k].text, want[i][k]) << "row " << i + 1;
    }
}

TEST_F(SasgenCommand, BenchTableIsTheSameCompressedOrNot) {
    const auto plain = dir_.path() / "plain.sas7bdat", packed = dir_.path() / "packed.sas7bdat";
    ASSERT_EQ(run_program({kSasgen, "--bench", "5000", plain.string()}).exitCode, 0);
    ASSERT_EQ(run_program({kSasgen, "--bench", "5000", "--compression", "char", packed.string()}).exitCode, 0);
    // Ensures that the compressed file really is smaller; otherwise the comparison below could
    // pass with two uncompressed files.
    EXPECT_LT(std::filesystem::file_size(packed), std::filesystem::file_size(plain)) << "CHAR compression did not pay";

    const ProgramResult a = run_program({"readstat", plain.string(), "-"});
    const ProgramResult b = run_program({"readstat", packed.string(), "-"});
    ASSERT_EQ(a.exitCode, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    const auto rows = parse_csv(a.out);
    // The 5000 rows come after a line of column names, which makes 5001.
    ASSERT_EQ(rows.size(), 5001u);
    EXPECT_EQ(rows[0].size(), 10u);
    std::size_t missing = 0;
    // An empty cell without quotes in the second column counts as a missing number, while a quoted
    // one would be an empty text. The line of names adds nothing, as its cell is not empty.
    for (const auto& row : rows) missing += row[1].text.empty() && !row[1].quoted;
    EXPECT_GT(missing, 0u) << "the benchmark table should hold missing values";
}

// Two runs with the same arguments must agree byte for byte, so nothing that changes between runs,
// such as the time of day, may reach the file. The comparison with the committed example below
// depends on the same property.
TEST_F(SasgenCommand, OutputIsReproducible) {
    const auto a = dir_.path() / "a.sas7bdat", b = dir_.path() / "b.sas7bdat";
    ASSERT_EQ(run_program({kSasgen, "--bench", "300", "--compression", "char", a.string()}).exitCode, 0);
    ASSERT_EQ(run_program({kSasgen, "--bench", "300", "--compression", "char", b.string()}).exitCode, 0);
    EXPECT_EQ(ReadFileText(a), ReadFileText(b));
}

// More columns than the 32767 some programs allow, with metadata over many subheaders and pages.
TEST_F(SasgenCommand, FortyThousandColumns) {
    const auto out = dir_.path() / "wide.sas7bdat";
    const ProgramResult r = run_program({kSasgen, "--bench", "2", "--columns", "40000", out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const ReadstatTable t = read_with_readstat(out);
    EXPECT_EQ(t.metadata.at("Columns"), "40000");
    ASSERT_EQ(t.names.size(), 40000u);
    EXPECT_EQ(t.names.front(), "C1");
    EXPECT_EQ(t.names.back(), "C40000");
    ASSERT_EQ(t.rows.size(), 2u);
    // Indexes count from 0, so this is column C39999 in the second row, and 79998 is 2 times
    // 39999. A value this far along the row would be wrong if the place of any column before it
    // were miscounted.
    EXPECT_EQ(t.rows[1][39998].text, "79998.000000");
}

// The committed example is what the command makes of its JSON; regenerate it when either changes.
TEST_F(SasgenCommand, ExampleDataSetMatchesItsDescription) {
    const auto out = dir_.path() / "cars.sas7bdat";
    const ProgramResult r = run_program({kSasgen, (kExamples / "cars.json").string(), out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Compares whole files, so a change in the writer that alters a single byte of output fails
    // here, and the message gives the command that makes the example anew.
    EXPECT_EQ(ReadFileText(out), ReadFileText(kExamples / "cars.sas7bdat"))
        << "run: sasgen examples/cars.json examples/cars.sas7bdat";
    // Equal bytes show only that the example is up to date; this shows that another program can
    // read it and finds its 13 rows.
    EXPECT_EQ(read_with_readstat(out).rows.size(), 13u);
}

// A case's arguments: "IN" is replaced by a file holding its input, "OUT" by the output file.
std::vector<std::string> arguments(const TempDir& dir, const std::vector<std::string>& args, const std::string& input) {
    // Only an argument that is exactly IN or OUT is replaced. The input file is written as a side
    // effect of meeting IN, so a case that reads standard input gets no file. For OUT only the
    // path is made, not the file, so that a test can tell from its existence whether the command
    // wrote anything.
    std::vector<std::string> argv;
    for (const std::string& a : args) {
        if (a == "IN")
            argv.push_back(write_text(dir, "in.json", input).string());
        else if (a == "OUT")
            argv.push_back((dir.path() / "out.sas7bdat").string());
        else
            argv.push_back(a);
    }
    return argv;
}

// Help that was asked for is a success: exit code 0, the usage on standard output and nothing on
// standard error. Usage shown because of a wrong command line goes to standard error with exit
// code 2, as the failure cases check. No data set is read here, so readstat is not needed.
TEST(SasgenHelp, IsTheUsageOnStandardOutput) {
    for (const std::string flag : {"--help", "-h"}) {
        const ProgramResult r = run_program({kSasgen, flag});
        EXPECT_EQ(r.exitCode, 0) << flag;
        EXPECT_TRUE(r.out.starts_with("usage: sasgen IN.json OUT.sas7bdat\n")) << flag << ": " << r.out;
        EXPECT_EQ(r.err, "") << flag;
    }
}

// A file is its header and whole pages of the size asked for.
constexpr std::uintmax_t kHeaderBytes = 8192;
// The column gives no type, so this also relies on a column being a number unless it says
// otherwise.
const std::string kTwoRows = R"({"columns": [{"name": "A"}], "rows": [[1], [2]]})";

// One command line the program must take, and what to check of its output. Fields left out keep
// defaults that turn their check off. Cases name their fields, and designated initialisers have to
// follow the order of declaration, so moving a field means reordering the cases too.
struct Accepted {
    std::string name;
    std::vector<std::string> args;
    std::string input{};                            // of IN, or standard input
    std::map<std::string, std::string> metadata{};  // entries readstat must show; none: the file is not read
    std::uintmax_t file_size = 0;                   // 0: not checked
    std::string first_value{};                      // of the first row, as readstat writes it; empty: not checked
};

// GoogleTest finds this by the argument's namespace and uses it to show a case in its messages;
// without it a case would be printed as raw bytes. It has to stay in the same namespace as the
// type.
void PrintTo(const Accepted& a, std::ostream* os) {
    *os << a.name;
}

class SasgenCommandAccepts : public ::testing::TestWithParam<Accepted> {
  protected:
    void SetUp() override {
        if (!readstat_available()) GTEST_SKIP() << "the readstat command is not installed (Debian package readstat)";
    }
};

TEST_P(SasgenCommandAccepts, AndWritesWhatItSays) {
    const Accepted& a = GetParam();
    TempDir dir;
    // The input is passed twice: as the file that stands for IN, if the case has one, and on
    // standard input, where the case with "-" reads it.
    const ProgramResult r = veldrin::testing::RunProgram(kSasgen, arguments(dir, a.args, a.input), a.input);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto out = dir.path() / "out.sas7bdat";
    ASSERT_TRUE(std::filesystem::exists(out));
    if (a.file_size != 0) {
        // A size check needs no reader, so it also covers the hostile files, which are not handed
        // to readstat unless the case lists metadata.
        EXPECT_EQ(std::filesystem::file_size(out), a.file_size);
    }
    // A case without metadata ends here, so first_value is compared only when the case lists at
    // least one metadata entry as well.
    if (a.metadata.empty()) return;
    const ReadstatTable t = read_with_readstat(out);
    // An entry readstat does not show compares as "(none)", so the failure names the key and the
    // wanted value, where at() alone would throw.
    for (const auto& [key, value] : a.metadata)
        EXPECT_EQ(t.metadata.contains(key) ? t.metadata.at(key) : "(none)", value) << key;
    if (!a.first_value.empty()) {
        // Stops before the first row is indexed if the table came out empty.
        ASSERT_FALSE(t.rows.empty());
        EXPECT_EQ(t.rows[0][0].text, a.first_value);
    }
}

// The sizes are the header plus whole pages: 8192 + 65536 shows one page of the default size, and
// three hostile pages of 8192 make 32768 in all. "010" must give 10 rows, not the 8 of an octal
// reading. The name of a case becomes part of the test's name, so it must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cli, SasgenCommandAccepts,
    ::testing::Values(
        Accepted{.name = "json_file",
                 .args = {"IN", "OUT"},
                 .input = kTwoRows,
                 .metadata = {{"Rows", "2"}, {"Columns", "1"}}},
        Accepted{.name = "json_on_standard_input",
                 .args = {"-", "OUT"},
                 .input = kTwoRows,
                 .metadata = {{"Rows", "2"}, {"Columns", "1"}}},
        Accepted{.name = "bench_defaults",
                 .args = {"--bench", "3", "OUT"},
                 .metadata = {{"Rows", "3"}, {"Columns", "10"}, {"Text encoding", "UTF-8"}},
                 .file_size = kHeaderBytes + 65536},
        Accepted{
            .name = "bench_every_option",
            .args = {"--bench", "3", "--columns", "4", "--compression", "char", "--encoding", "wlatin1", "--page-size",
                     "8192", "OUT"},
            .metadata = {{"Rows", "3"}, {"Columns", "4"}, {"Text encoding", "WINDOWS-1252"}, {"Compression", "rows"}},
            .file_size = kHeaderBytes + 8192},
        Accepted{.name = "options_in_any_order_and_joined_to_values",
                 .args = {"OUT", "--page-size=4096", "--bench", "3"},
                 .metadata = {{"Rows", "3"}},
                 .file_size = kHeaderBytes + 4096},
        Accepted{.name = "leading_zeros_are_decimal", .args = {"--bench", "010", "OUT"}, .metadata = {{"Rows", "10"}}},
        Accepted{.name = "repeated_option_takes_its_last_value",
                 .args = {"--bench", "3", "--bench", "4", "OUT"},
                 .metadata = {{"Rows", "4"}}},
        Accepted{.name = "hostile_defaults",
                 .args = {"--hostile", "absurd-row-count", "OUT"},
                 .file_size = kHeaderBytes + 4096},
        Accepted{.name = "hostile_pages_and_page_size",
                 .args = {"--hostile", "repeated-column-text", "--pages", "3", "--page-size", "8192", "OUT"},
                 .file_size = kHeaderBytes + 3 * 8192},
        Accepted{.name = "hostile_width",
                 .args = {"--hostile", "wide-text", "--width", "10", "OUT"},
                 .metadata = {{"Columns", "1"}, {"Rows", "1"}},
                 .first_value = "éééééééééé"}),
    [](const ::testing::TestParamInfo<Accepted>& testCase) { return testCase.param.name; });

// One command line the program must refuse. Exit code 1 stands for input that cannot be turned
// into a data set, 2 for a wrong command line. The message is a part of what must appear on
// standard error, not the whole of it.
struct Failure {
    std::string name;
    std::vector<std::string> args;
    std::string input;
    int exit_code;
    std::string message;
};

void PrintTo(const Failure& f, std::ostream* os) {
    *os << f.name;
}

// Has no check for readstat, unlike the fixture above, because a refused command leaves no data
// set to read.
class SasgenCommandFails : public ::testing::TestWithParam<Failure> {};

TEST_P(SasgenCommandFails, AndSaysWhy) {
    const Failure& f = GetParam();
    TempDir dir;
    // No standard input is passed here: a case's input reaches the command only through the file
    // written for IN.
    const ProgramResult r = veldrin::testing::RunProgram(kSasgen, arguments(dir, f.args, f.input));
    EXPECT_EQ(r.exitCode, f.exit_code);
    EXPECT_NE(r.err.find(f.message), std::string::npos) << r.err;
    // A wrong command line must also show the usage; for bad input the usage is not asked for, and
    // the test does not check that it is absent.
    if (f.exit_code == 2) {
        EXPECT_NE(r.err.find("usage: sasgen"), std::string::npos) << r.err;
    }
    // A refusal must leave no file under the output name, whether it came before writing began or
    // after.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.sas7bdat"));
}

// The large numbers lie just past a limit: 18446744073709551616 is 2 to the power 64, one more
// than a 64-bit count holds, and 4294967296 is 2 to the power 32, one more than a 32-bit page size
// holds. The last cases combine options that are each known but do not belong together, so the
// message must name the one out of place.
INSTANTIATE_TEST_SUITE_P(
    Cli, SasgenCommandFails,
    ::testing::Values(
        Failure{"not_json", {"IN", "OUT"}, "{columns: }", 1, "input is not JSON"},
        Failure{"char_without_width",
                {"IN", "OUT"},
                R"({"columns": [{"name": "A", "type": "char"}]})",
                1,
                "columns[0]: a char column needs a \"width\""},
        Failure{"wrong_value",
                {"IN", "OUT"},
                R"({"columns": [{"name": "A"}], "rows": [[true]]})",
                1,
                "rows[0][0]: expected a number"},
        Failure{
            "text_without_form_in_encoding",
            {"IN", "OUT"},
            R"({"encoding": "wlatin1", "columns": [{"name": "A", "type": "char", "width": 9}], "rows": [["日本"]]})",
            1,
            "rows[0][0]: \"日本\" has no form in CP1252"},
        Failure{"unknown_encoding",
                {"IN", "OUT"},
                R"({"encoding": "klingon", "columns": []})",
                1,
                "unknown encoding \"klingon\""},
        Failure{"no_arguments", {}, "", 2, "expected an input and an output file"},
        Failure{"missing_output", {"IN"}, "{}", 2, "expected an input and an output file"},
        Failure{"json_extra_argument", {"IN", "OUT", "extra"}, "{}", 2, "unexpected argument \"extra\""},
        Failure{"unknown_option", {"--frobnicate", "IN", "OUT"}, "{}", 2, "--frobnicate"},
        Failure{"json_with_page_size", {"--page-size", "4096", "IN", "OUT"}, "{}", 2, "--page-size needs --bench"},
        Failure{"bench_rows_not_a_number",
                {"--bench", "many", "OUT"},
                "",
                2,
                "--bench: takes a whole number, not \"many\""},
        // Each a number strtoull would take: wrapped round, as the largest count, in hex, signed. The first two
        // name no output file, so that a command that took the count would stop at once, not write it.
        Failure{"bench_rows_negative", {"--bench", "-1"}, "", 2, "takes a whole number, not \"-1\""},
        Failure{"bench_rows_too_many",
                {"--bench", "18446744073709551616"},
                "",
                2,
                "takes a whole number, not \"18446744073709551616\""},
        Failure{"bench_rows_in_hex", {"--bench", "0x10", "OUT"}, "", 2, "takes a whole number, not \"0x10\""},
        Failure{"bench_rows_with_a_sign", {"--bench", "+5", "OUT"}, "", 2, "takes a whole number, not \"+5\""},
        Failure{"page_size_beyond_32_bits",
                {"--bench", "1", "--page-size", "4294967296", "OUT"},
                "",
                2,
                "--page-size: takes a whole number"},
        Failure{"columns_not_a_number",
                {"--bench", "1", "--columns", "5x", "OUT"},
                "",
                2,
                "--columns: takes a whole number, not \"5x\""},
        Failure{"bench_without_rows", {"--bench"}, "", 2, "--bench"},
        Failure{"bench_without_output", {"--bench", "1"}, "", 2, "--bench needs an output file"},
        Failure{"bench_two_outputs", {"--bench", "1", "OUT", "extra"}, "", 2, "unexpected argument \"extra\""},
        Failure{"unknown_compression",
                {"--bench", "1", "--compression", "zip", "OUT"},
                "",
                2,
                "--compression: takes none or char, not \"zip\""},
        Failure{"compression_is_spelt_in_lower_case",
                {"--bench", "1", "--compression", "CHAR", "OUT"},
                "",
                2,
                "takes none or char"},
        Failure{"unknown_bench_encoding",
                {"--bench", "1", "--encoding", "klingon", "OUT"},
                "",
                2,
                "unknown encoding \"klingon\""},
        Failure{"unknown_hostile_kind",
                {"--hostile", "friendly", "OUT"},
                "",
                2,
                "unknown kind of hostile data set \"friendly\""},
        Failure{"hostile_without_output", {"--hostile", "wide-text"}, "", 2, "--hostile needs an output file"},
        Failure{"bench_and_hostile", {"--bench", "1", "--hostile", "wide-text", "OUT"}, "", 2, "--hostile"},
        Failure{"pages_without_hostile", {"--bench", "1", "--pages", "2", "OUT"}, "", 2, "--pages"},
        Failure{"columns_without_bench", {"--hostile", "wide-text", "--columns", "2", "OUT"}, "", 2, "--columns"}),
    [](const ::testing::TestParamInfo<Failure>& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace sasgen::test
