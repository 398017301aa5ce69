// The sasgen command: JSON input, benchmark tables, wide tables, and its failures.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "file_contents.h"
#include "readstat_runner.h"

namespace sasgen::test {
namespace {

using veldrin::testing::ReadFileText;

const std::string kSasgen = SASGEN_EXE;
const std::filesystem::path kExamples = SASGEN_EXAMPLES_DIR;

std::filesystem::path write_text(const TempDir& dir, const std::string& name, const std::string& text) {
    const auto p = dir.path() / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

class SasgenCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!readstat_available()) GTEST_SKIP() << "the readstat command is not installed (Debian package readstat)";
    }
    TempDir dir_;
};

TEST_F(SasgenCommand, JsonDescriptionIsWrittenAsGiven) {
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
    EXPECT_LT(std::filesystem::file_size(packed), std::filesystem::file_size(plain)) << "CHAR compression did not pay";

    const ProgramResult a = run_program({"readstat", plain.string(), "-"});
    const ProgramResult b = run_program({"readstat", packed.string(), "-"});
    ASSERT_EQ(a.exitCode, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    const auto rows = parse_csv(a.out);
    ASSERT_EQ(rows.size(), 5001u);
    EXPECT_EQ(rows[0].size(), 10u);
    std::size_t missing = 0;
    for (const auto& row : rows) missing += row[1].text.empty() && !row[1].quoted;
    EXPECT_GT(missing, 0u) << "the benchmark table should hold missing values";
}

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
    EXPECT_EQ(t.rows[1][39998].text, "79998.000000");
}

// The committed example is what the command makes of its JSON; regenerate it when either changes.
TEST_F(SasgenCommand, ExampleDataSetMatchesItsDescription) {
    const auto out = dir_.path() / "cars.sas7bdat";
    const ProgramResult r = run_program({kSasgen, (kExamples / "cars.json").string(), out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFileText(out), ReadFileText(kExamples / "cars.sas7bdat"))
        << "run: sasgen examples/cars.json examples/cars.sas7bdat";
    EXPECT_EQ(read_with_readstat(out).rows.size(), 13u);
}

struct Failure {
    std::string name;
    std::vector<std::string> args;  // "IN" is replaced by a file holding input
    std::string input;
    int exit_code;
    std::string message;
};

void PrintTo(const Failure& f, std::ostream* os) {
    *os << f.name;
}

class SasgenCommandFails : public ::testing::TestWithParam<Failure> {};

TEST_P(SasgenCommandFails, AndSaysWhy) {
    const Failure& f = GetParam();
    TempDir dir;
    std::vector<std::string> argv{kSasgen};
    for (const std::string& a : f.args) {
        if (a == "IN")
            argv.push_back(write_text(dir, "in.json", f.input).string());
        else if (a == "OUT")
            argv.push_back((dir.path() / "out.sas7bdat").string());
        else
            argv.push_back(a);
    }
    const ProgramResult r = run_program(argv);
    EXPECT_EQ(r.exitCode, f.exit_code);
    EXPECT_NE(r.err.find(f.message), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.sas7bdat"));
}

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
        Failure{"missing_output", {"IN"}, "{}", 2, "usage: sasgen"},
        Failure{"bench_rows_not_a_number", {"--bench", "many", "OUT"}, "", 2, "--bench takes a whole number"},
        Failure{"unknown_compression",
                {"--bench", "1", "--compression", "zip", "OUT"},
                "",
                2,
                "--compression takes none or char"},
        Failure{"unknown_hostile_kind",
                {"--hostile", "friendly", "OUT"},
                "",
                2,
                "unknown kind of hostile data set \"friendly\""}),
    [](const ::testing::TestParamInfo<Failure>& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace sasgen::test
