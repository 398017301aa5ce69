#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>

#include "language/reader.h"
#include "printers/csv_form.h"
#include "printers/input_form.h"
#include "printers/json_form.h"
#include "printers/real_format.h"
#include "printers/result_format.h"
#include "test_code_pages.h"

namespace minikernel {
namespace {

testing::Latin1CodePage latin1;
testing::ShiftJisCodePage shiftJis;

Expression Read(std::string_view text, const CodePage& codePage = latin1) {
    ReadResult result = ReadExpression(text, codePage);
    EXPECT_TRUE(result.expression) << text << ": " << result.error;
    return result.expression ? *result.expression : Expression();
}

template <typename Printer>
std::string Print(std::string_view text, const CodePage& codePage = latin1) {
    StringWriter out;
    Printer printer(out, codePage);
    EmitExpression(Read(text, codePage), printer);
    EXPECT_TRUE(printer.Complete()) << text;
    return out.Text();
}

std::string RealInputForm(double value) {
    char text[realTextSize];
    return std::string(text, FormatRealInputForm(value, text));
}

TEST(MinikernelPrinter, WritesRealsInTheShortestFormThatReadsBack) {
    EXPECT_EQ(RealInputForm(18.0), "18.");
    EXPECT_EQ(RealInputForm(3.5), "3.5");
    EXPECT_EQ(RealInputForm(-0.0), "-0.");
    EXPECT_EQ(RealInputForm(1e20), "1.*^20");
    EXPECT_EQ(RealInputForm(-2.5e-7), "-2.5*^-7");
    EXPECT_EQ(RealInputForm(123456.0), "123456.");
    EXPECT_EQ(RealInputForm(1.0 / 0.0), "Infinity");
    EXPECT_EQ(RealInputForm(-1.0 / 0.0), "-Infinity");
    for (const double value : {0.1, 1.0 / 3.0, 6.02214076e23, 5e-324, 1.7976931348623157e308, 2.0 / 7e10}) {
        const Expression back = Read(RealInputForm(value));
        ASSERT_EQ(back.Kind(), ExpressionKind::Real) << RealInputForm(value);
        EXPECT_EQ(back.RealValue(), value) << RealInputForm(value);
    }
}

TEST(MinikernelPrinter, InputFormReadsBackAsTheSameExpression) {
    const char* texts[] = {
        R"({{"MPG", "CYL"}, {18., 8.}, {Missing[], 3.5}})",
        R"("quote \" backslash \\ newline \n tab \t bell \.07")",
        R"(f[g][h[], {}, -3])",
        R"(EvaluatePacket[ToExpression["Message[Veldrin::fileDNE]"]])",
        R"({})",
        R"($Failed)",
    };
    for (const char* text : texts) {
        const std::string printed = Print<InputFormPrinter>(text);
        EXPECT_EQ(Read(printed), Read(text)) << printed;
    }
    EXPECT_EQ(Print<InputFormPrinter>(R"({{"MPG", "CYL"}, {18., 8.}, {Missing[], 3.5}})"),
              R"({{"MPG", "CYL"}, {18., 8.}, {Missing[], 3.5}})");
}

TEST(MinikernelPrinter, LeavesTheSecondByteOfATwoByteCharacterAlone) {
    const std::string text = "\"C:\\\\\x95\x5C\"";
    EXPECT_EQ(Print<InputFormPrinter>(text, shiftJis), "\"C:\\\\\x95\x5C\"");
    EXPECT_EQ(Print<JsonPrinter>(text, shiftJis), "\"C:\\\\\xE8\xA1\xA8\"");
}

TEST(MinikernelPrinter, WritesJsonValues) {
    const struct {
        const char* text;
        const char* json;
    } cases[] = {
        {R"({{"MPG", "CYL"}, {18., 8}, {Missing[], 3.5}})", R"([["MPG","CYL"],[18,8],[null,3.5]])"},
        {R"({})", R"([])"},
        {R"($Failed)", R"({"expr":"$Failed"})"},
        {R"({Missing["NotAvailable"], f["a\"b"][1]})",
         R"([{"expr":"Missing[\"NotAvailable\"]"},{"expr":"f[\"a\\\"b\"][1]"}])"},
        {R"("tab\tcontrol\.01")", R"("tab\tcontrol\u0001")"},
        {"\"caf\xE9\"", "\"caf\xC3\xA9\""},
        {R"({1.*^20, 2.5*^-7})", R"([1e+20,2.5e-07])"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Print<JsonPrinter>(c.text), c.json) << c.text;
    }
}

TEST(MinikernelPrinter, WritesAListOfListsAsCsv) {
    const struct {
        const char* text;
        const char* csv;
    } cases[] = {
        {R"({{"MPG", "CYL"}, {18., 8.}, {Missing[], 3.5}})", "MPG,CYL\n18,8\n,3.5\n"},
        {R"({{"a,b", "say \"hi\"", "", " pad", "two\nlines"}})",
         "\"a,b\",\"say \"\"hi\"\"\",\"\",\" pad\",\"two\nlines\"\n"},
        {R"({{"x"}, {}, {f["q\""], {1, 2}}, 7})", "x\n\n\"f[\"\"q\\\"\"\"\"]\",\"{1, 2}\"\n7\n"},
        {R"({})", ""},
        {R"($Failed)", "$Failed"},
        {R"(f[{1}])", "f[{1}]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Print<CsvPrinter>(c.text), c.csv) << c.text;
    }
}

// A result format printing into a temporary file, read back whole.
class FormatOutput {
  public:
    explicit FormatOutput(Format format, std::size_t capacity = 64 * 1024)
        : file_(std::tmpfile()), out_(fileno(file_), capacity), format_(MakeResultFormat(format, out_, latin1)) {}
    ~FormatOutput() { std::fclose(file_); }
    ResultFormat& Results() { return *format_; }
    std::string Text() {
        out_.Flush();
        std::string text(static_cast<std::size_t>(lseek(fileno(file_), 0, SEEK_END)), '\0');
        pread(fileno(file_), text.data(), text.size(), 0);
        return text;
    }

  private:
    std::FILE* file_;
    OutputBuffer out_;
    std::unique_ptr<ResultFormat> format_;
};

TEST(MinikernelPrinter, ResultsEndTheirLineAndNullPrintsNothing) {
    for (const auto& [format, expected] : {std::pair{Format::Input, "{1, \"a\"}\n$Failed\n"},
                                           std::pair{Format::Json, "[1,\"a\"]\n{\"expr\":\"$Failed\"}\n"},
                                           std::pair{Format::Csv, "1\na\n$Failed\n"}, std::pair{Format::None, ""}}) {
        FormatOutput output(format);
        PrintResult(Read(R"({1, "a"})"), output.Results());
        PrintResult(Read("Null"), output.Results());
        PrintResult(Read("$Failed"), output.Results());
        EXPECT_EQ(output.Text(), expected);
    }
}

// Feeds the tokens of {{"h1", "h2"}, {1, 2}, {3, ...} and then abandons it.
void StreamAbandonedTable(ResultFormat& format) {
    format.BeginResult();
    format.Function(3);
    format.Symbol("List");
    for (int row = 0; row < 2; ++row) {
        format.Function(2);
        format.Symbol("List");
        format.String("header text of some length");
        format.String("h2");
    }
    format.Function(2);
    format.Symbol("List");
    format.Integer(3);
    format.AbandonResult();
}

TEST(MinikernelPrinter, AnAbandonedResultIsTakenBackOrEndedCleanly) {
    for (const Format format : {Format::Input, Format::Json, Format::Csv}) {
        FormatOutput whileBuffered(format);
        StreamAbandonedTable(whileBuffered.Results());
        PrintResult(Read("$Failed"), whileBuffered.Results());
        EXPECT_EQ(whileBuffered.Text().find("header"), std::string::npos) << whileBuffered.Text();

        // A buffer smaller than the answer has already let part of it out.
        FormatOutput afterFlush(format, 16);
        StreamAbandonedTable(afterFlush.Results());
        PrintResult(Read("$Failed"), afterFlush.Results());
        const std::string text = afterFlush.Text();
        EXPECT_NE(text.find("header"), std::string::npos);
        const std::string lastLine = format == Format::Json ? "\n{\"expr\":\"$Failed\"}\n" : "\n$Failed\n";
        EXPECT_TRUE(text.ends_with(lastLine)) << text;
    }
    FormatOutput csv(Format::Csv, 16);
    StreamAbandonedTable(csv.Results());
    EXPECT_EQ(csv.Text(), "header text of some length,h2\nheader text of some length,h2\n3\n");
}

}  // namespace
}  // namespace minikernel
