/*
 * Checks the text that expressions turn into as InputForm, JSON and CSV, first with the bare
 * printers and then with result formats that write to a real file or pipe. Texts are either parsed
 * and emitted again, or a test sends the tokens itself: Function with its number of arguments,
 * then the head as a Symbol, then the arguments. A printer relies on that order and count to know
 * where lists and rows end. The later tests abandon a result halfway and check what is taken back,
 * what has to stay, and how the rest is closed.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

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

// A text that does not parse is recorded as a failure but does not stop the test; the caller goes
// on with an empty expression.
Expression Read(std::string_view text, const CodePage& codePage = latin1) {
    ReadResult result = ReadExpression(text, codePage);
    EXPECT_TRUE(result.expression) << text << ": " << result.error;
    return result.expression ? *result.expression : Expression();
}

template <typename Printer>
std::string Print(std::string_view text, const CodePage& codePage = latin1) {
    // Complete() is checked before the text is used, so a printer still waiting for arguments
    // fails here and not as a puzzling difference in the output.
    StringWriter out;
    Printer printer(out, codePage);
    EmitExpression(Read(text, codePage), printer);
    EXPECT_TRUE(printer.Complete()) << text;
    return out.Text();
}

// FormatRealInputForm fills the buffer and returns the length, so the string is built from pointer
// and length and needs no terminating zero.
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
    // The values include the smallest and the largest finite double. They must come back exactly
    // equal, as a digit too few would give a neighbouring number.
    for (const double value : {0.1, 1.0 / 3.0, 6.02214076e23, 5e-324, 1.7976931348623157e308, 2.0 / 7e10}) {
        const Expression back = Read(RealInputForm(value));
        ASSERT_EQ(back.Kind(), ExpressionKind::Real) << RealInputForm(value);
        EXPECT_EQ(back.RealValue(), value) << RealInputForm(value);
    }
}

// The hard cases are integers beyond 64 bits, the least signed 64-bit integer, and a negative
// number used as a head, which needs its parentheses: without them -5[y] would read as a product.
TEST(MinikernelPrinter, InputFormReadsBackAsTheSameExpression) {
    const char* texts[] = {
        R"({{"MPG", "CYL"}, {18., 8.}, {Missing[], 3.5}})",
        R"("quote \" backslash \\ newline \n tab \t bell \.07")",
        R"(f[g][h[], {}, -3])",
        R"(EvaluatePacket[ToExpression["Message[Veldrin::fileDNE]"]])",
        R"({})",
        R"($Failed)",
        R"({123456789012345678901234567890, -123456789012345678901234567890, -9223372036854775808})",
        R"((-123456789012345678901234567890)[x] (-5)[y])",
        R"(a + b - c/d - 1 + Part[d, -1, All])",
    };
    for (const char* text : texts) {
        const std::string printed = Print<InputFormPrinter>(text);
        // Expressions are compared and not texts, because a sum may print in another notation than
        // it was typed. The check after the loop fixes the exact spelling for one table.
        EXPECT_EQ(Read(printed), Read(text)) << printed;
    }
    EXPECT_EQ(Print<InputFormPrinter>(R"({{"MPG", "CYL"}, {18., 8.}, {Missing[], 3.5}})"),
              R"({{"MPG", "CYL"}, {18., 8.}, {Missing[], 3.5}})");
}

// In Shift-JIS the bytes 95 5C are one character, whose second byte equals a backslash. Escaping
// it would break the character, and the quote after it must still end the string. JSON writes the
// character as UTF-8, E8 A1 A8.
TEST(MinikernelPrinter, LeavesTheSecondByteOfATwoByteCharacterAlone) {
    const std::string text = "\"C:\\\\\x95\x5C\"";
    EXPECT_EQ(Print<InputFormPrinter>(text, shiftJis), "\"C:\\\\\x95\x5C\"");
    EXPECT_EQ(Print<JsonPrinter>(text, shiftJis), "\"C:\\\\\xE8\xA1\xA8\"");
    // In CSV a quote is doubled where it is a character, not where it ends one.
    StringWriter out;
    CsvPrinter csv(out, shiftJis);
    csv.Function(1);
    csv.Symbol("List");
    csv.Function(2);
    csv.Symbol("List");
    // The first quote follows the lead byte 95 and counts as part of that character, so it stays
    // single; the quote after the a is doubled, and the field gets its own pair around it.
    csv.String("\x95\"a\"");
    csv.String("a\"b");
    EXPECT_EQ(out.Text(), "\"\x95\"a\"\"\",\"a\"\"b\"\n");
}

// Lists become arrays, and numbers and strings become JSON values. What JSON cannot express, such
// as a symbol, a call or an integer beyond 64 bits, becomes an object whose "expr" holds the
// InputForm. A bare Missing[] is null, but one with an argument is kept as an expression.
TEST(MinikernelPrinter, WritesJsonValues) {
    const struct {
        const char* text;
        const char* json;
    } cases[] = {
        {R"({{"MPG", "CYL"}, {18., 8}, {Missing[], 3.5}})", R"([["MPG","CYL"],[18,8],[null,3.5]])"},
        {R"({})", R"([])"},
        {R"($Failed)", R"({"expr":"$Failed"})"},
        {R"({-123456789012345678901234567890, 12})", R"([{"expr":"-123456789012345678901234567890"},12])"},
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

// An empty string is written as "" to keep it apart from Missing[], which leaves the field empty.
// An empty row gives an empty line, a nested expression is one field in InputForm, and an element
// that is no list is a row by itself. Something other than a list prints as InputForm without a
// line end.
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
        {R"({{123456789012345678901234567890, -1}})", "123456789012345678901234567890,-1\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Print<CsvPrinter>(c.text), c.csv) << c.text;
    }
}

// A writer with room in a buffer, as the output buffer has, so that fields are
// written in place; with little room, they take the other ways.
class RoomyWriter final : public TextWriter {
  public:
    // room_ and roomEnd_ come from TextWriter and mark the free bytes that a printer may fill
    // directly. What lies between the start of the buffer and room_ has been written but not yet
    // moved to text_.
    explicit RoomyWriter(std::size_t capacity) : buffer_(capacity) {
        room_ = buffer_.data();
        roomEnd_ = room_ + capacity;
    }
    std::string Text() {
        Flush();
        return text_;
    }

  private:
    // The bytes written in place are older than this text, so they have to be moved first or the
    // output would change its order.
    void Put(std::string_view text) override {
        Flush();
        text_.append(text);
    }
    // Moving room_ back to the start makes the whole buffer free again, so a second call adds
    // nothing.
    void Flush() {
        text_.append(buffer_.data(), static_cast<std::size_t>(room_ - buffer_.data()));
        room_ = buffer_.data();
    }

    // Must keep its size after construction, because the writer's pointers lead into it.
    std::vector<char> buffer_;
    std::string text_;
};

// Prints rows of fields as the link hands them to the printer.
template <typename Field>
void CsvRows(TextWriter& out, std::size_t rows, std::size_t fields, const Field& field) {
    // The field function must print exactly one value per call, since Function has already
    // promised the number; otherwise Complete() fails at the end.
    CsvPrinter printer(out, latin1);
    printer.Function(rows);
    printer.Symbol("List");
    for (std::size_t row = 0; row < rows; ++row) {
        printer.Function(fields);
        printer.Symbol("List");
        for (std::size_t i = 0; i < fields; ++i) {
            field(printer, row, i);
        }
    }
    EXPECT_TRUE(printer.Complete());
}

// A text as a CSV field, the plain way.
std::string CsvField(const std::string& text) {
    // States the quoting rule that the expected text is built on: an empty text, a separator,
    // quote or line end anywhere, or a space at either end. The test for empty comes first, as
    // front() and back() need a character. For example, a"b becomes "a""b".
    const bool quoted =
        text.empty() || text.find_first_of(",\"\r\n") != std::string::npos || text.front() == ' ' || text.back() == ' ';
    if (!quoted) {
        return text;
    }
    std::string field = "\"";
    for (const char c : text) {
        field += c == '"' ? "\"\"" : std::string(1, c);
    }
    return field + "\"";
}

TEST(MinikernelPrinter, QuotesCsvTextsOfEverySizeWhereTheyNeedIt) {
    // Texts of 0 to 40 bytes (they are tested in words and registers of up to 32
    // bytes), with each character that needs quotes, or a space, at each place.
    std::vector<std::string> texts;
    for (std::size_t size = 0; size <= 40; ++size) {
        std::string plain;
        for (std::size_t i = 0; i < size; ++i) {
            // Puts a byte above 127 at places 3, 10, 17 and so on, which must not be mistaken for
            // a character that needs quotes.
            plain += i % 7 == 3 ? '\xE9' : static_cast<char>('a' + i % 26);
        }
        texts.push_back(plain);
        for (std::size_t at = 0; at < size; ++at) {
            // The minus and the zero byte need no quotes, and a space needs them only at the first
            // or last place. With 7 characters at each place of sizes up to 40 and the 41 plain
            // texts, this makes 7 * 820 + 41 = 5781 texts.
            for (const char special : {',', '"', '\r', '\n', ' ', '-', '\0'}) {
                std::string text = plain;
                text[at] = special;
                texts.push_back(text);
            }
        }
    }
    std::string expected;
    for (std::size_t row = 0; row < texts.size(); ++row) {
        // The fields x and y on either side show a write that runs past the text or falls short of
        // it.
        expected += "x," + CsvField(texts[row]) + ",y\n";
    }
    const auto field = [&](CsvPrinter& printer, std::size_t row, std::size_t i) {
        printer.String(i == 0 ? "x" : i == 1 ? std::string_view(texts[row]) : "y");
    };
    // From a buffer that holds a single byte to one with ample room, so that the same texts are
    // written both in place and by the other ways.
    for (const std::size_t capacity : {1, 2, 7, 16, 17, 33, 40, 4096}) {
        RoomyWriter out(capacity);
        CsvRows(out, texts.size(), 3, field);
        ASSERT_EQ(out.Text(), expected) << capacity;
    }
}

TEST(MinikernelPrinter, WritesCsvRealsInPlaceAsElsewhere) {
    // Covers both zeros, whole numbers, exponents, infinities and a NaN. 9007199254740993 is 2^53
    // + 1, which a double cannot hold, so it is stored as the even number below it.
    const double values[] = {0.0,
                             -0.0,
                             18.0,
                             3.5,
                             -2.25,
                             0.1,
                             1e20,
                             2.5e-7,
                             1.0 / 3,
                             460.05,
                             -1e15,
                             9007199254740993.0,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             0.046672289952373493};
    const std::size_t count = sizeof values / sizeof values[0];
    const auto field = [&](CsvPrinter& printer, std::size_t row, std::size_t i) {
        // Shifts the values by one from row to row, so that each of them appears in all three
        // columns; the last row wraps round to the first values.
        printer.Real(values[(row + i) % count]);
    };
    StringWriter elsewhere;
    CsvRows(elsewhere, count, 3, field);
    for (const std::size_t capacity : {1, 20, 41, 42, 100, 4096}) {
        RoomyWriter out(capacity);
        CsvRows(out, count, 3, field);
        ASSERT_EQ(out.Text(), elsewhere.Text()) << capacity;
    }
    // The comparisons above show only that the ways agree. This fixes the text itself for row 2,
    // which holds the values 2, 3 and 4 of the list.
    EXPECT_NE(elsewhere.Text().find("18,3.5,-2.25\n"), std::string::npos) << elsewhere.Text();
}

// A result format printing into a temporary file or a pipe, read back whole.
class FormatOutput {
  public:
    // A regular file can be cut back after a failed result, while bytes that went into a pipe are
    // out for good.
    enum class Into { File, Pipe };
    // Each initializer uses the member before it: the file gives the descriptors, the buffer
    // writes to the second of them, and the format prints into the buffer. Members are initialized
    // in the order of their declaration below, so that order must stay.
    explicit FormatOutput(Format format, std::size_t capacity = 64 * 1024, Into into = Into::File)
        : file_(into == Into::File ? std::tmpfile() : nullptr),
          fds_(Open(file_)),
          out_(fds_[1], capacity),
          format_(MakeResultFormat(format, out_, latin1)) {}
    ~FormatOutput() {
        if (file_ != nullptr) {
            // fclose also closes the descriptor that both entries of fds_ hold, so it must not be
            // closed again; a pipe has two ends to close.
            std::fclose(file_);
        } else {
            close(fds_[0]);
            close(fds_[1]);
        }
    }
    ResultFormat& Results() { return *format_; }
    // Where the output goes, for another writer to write to.
    int Descriptor() const { return fds_[1]; }
    // Equal descriptors mean a file, which pread reads from its start without moving the offset
    // that the output is written at. A pipe is read once, and its content is gone afterwards. At
    // most 65,536 bytes are returned, and nothing to read gives an empty text.
    std::string Text() {
        out_.Flush();
        std::string text(1 << 16, '\0');
        const ssize_t size =
            fds_[0] == fds_[1] ? pread(fds_[0], text.data(), text.size(), 0) : read(fds_[0], text.data(), text.size());
        text.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
        return text;
    }

  private:
    static std::array<int, 2> Open(std::FILE* file) {
        std::array<int, 2> fds{};
        if (file == nullptr) {
            // Without O_NONBLOCK, reading a pipe that nothing was written to would wait forever,
            // as this process holds the writing end itself.
            EXPECT_EQ(pipe2(fds.data(), O_NONBLOCK), 0);
        } else {
            fds[0] = fds[1] = fileno(file);
        }
        return fds;
    }

    std::FILE* file_;
    std::array<int, 2> fds_;
    OutputBuffer out_;
    std::unique_ptr<ResultFormat> format_;
};

// In CSV the list {1, "a"} has no inner lists, so each element is a row of its own.
TEST(MinikernelPrinter, ResultsEndTheirLineAndNullPrintsNothing) {
    // In CSV a failed call leaves no line in the data.
    for (const auto& [format, expected] : {std::pair{Format::Input, "{1, \"a\"}\n$Failed\n"},
                                           std::pair{Format::Json, "[1,\"a\"]\n{\"expr\":\"$Failed\"}\n"},
                                           std::pair{Format::Csv, "1\na\n"}, std::pair{Format::None, ""}}) {
        FormatOutput output(format);
        PrintResult(Read(R"({1, "a"})"), output.Results());
        PrintResult(Read("Null"), output.Results());
        PrintResult(Read("$Failed"), output.Results());
        EXPECT_EQ(output.Text(), expected);
        // The failure is remembered even in the formats that print nothing for it.
        EXPECT_TRUE(output.Results().Failed());
    }
}

// A Null neither prints the label nor uses it up; the next result still gets it.
TEST(MinikernelPrinter, ResultsTakeTheirLabel) {
    FormatOutput output(Format::Input);
    output.Results().SetLabel("Out[1]= ");
    PrintResult(Read("Null"), output.Results());
    PrintResult(Read("{1}"), output.Results());
    EXPECT_EQ(output.Text(), "Out[1]= {1}\n");
}

// Feeds the tokens of {{"h1", "h2"}, {"h1", "h2"}, {3, ...} as the link reader
// does, each whole part told, and then abandons it.
CutResult StreamAbandonedTable(ResultFormat& format) {
    // BeginResult has to come first, as AbandonResult goes back to where the result began. Three
    // rows are promised, but the third gets one of its two fields and no PartEnded, so it never
    // counts as whole.
    format.BeginResult();
    format.Function(3);
    format.Symbol("List");
    for (int row = 0; row < 2; ++row) {
        format.Function(2);
        format.Symbol("List");
        format.String("header text of some length");
        format.String("h2");
        format.PartEnded();
    }
    format.Function(2);
    format.Symbol("List");
    format.Integer(3);
    return format.AbandonResult();
}

TEST(MinikernelPrinter, AnAbandonedResultLeavesNothingOrWholePartsThatEndWell) {
    const std::string header = "\"header text of some length\"";
    const struct {
        Format format;
        const char* failed;
        // JSON closes its array, so what stays can still be parsed; InputForm leaves the outer
        // brace open and just ends the line.
        std::string wholeParts;  // what a pipe keeps, once part of the answer is out
    } cases[] = {
        {Format::Input, "$Failed\n", "{{" + header + ", \"h2\"}, {" + header + ", \"h2\"}\n"},
        {Format::Json, "{\"expr\":\"$Failed\"}\n", "[[" + header + ",\"h2\"],[" + header + ",\"h2\"]]\n"},
        {Format::Csv, "", "header text of some length,h2\nheader text of some length,h2\n"},
    };
    for (const auto& c : cases) {
        // Still in the buffer, or already in a regular file: nothing stays.
        for (const std::size_t capacity : {std::size_t{64 * 1024}, std::size_t{16}}) {
            FormatOutput output(c.format, capacity);
            EXPECT_FALSE(StreamAbandonedTable(output.Results()).leftInOutput);
            PrintResult(Read("$Failed"), output.Results());
            EXPECT_EQ(output.Text(), c.failed) << capacity;
        }
        FormatOutput piped(c.format, 16, FormatOutput::Into::Pipe);
        const CutResult cut = StreamAbandonedTable(piped.Results());
        EXPECT_TRUE(cut.leftInOutput);
        EXPECT_EQ(cut.wholeParts, 2u);
        // The byte position counts the line end too. For CSV each kept row has 26 + 3 + 1 = 30
        // bytes, so the result ends at byte 60.
        EXPECT_EQ(cut.endsAtByte, c.wholeParts.size());
        PrintResult(Read("$Failed"), piped.Results());
        EXPECT_EQ(piped.Text(), c.wholeParts + c.failed);
    }
}

TEST(MinikernelPrinter, AFileThatAnotherWroteToSinceTheResultBeganIsNotCutBack) {
    // The small buffer makes sure that the header text is in the file before the other writer adds
    // its line.
    FormatOutput output(Format::Csv, 16);
    ResultFormat& results = output.Results();
    results.BeginResult();
    results.Function(2);
    results.Symbol("List");
    results.Function(1);
    results.Symbol("List");
    results.String("header text of some length");
    results.PartEnded();
    // Another process that shares our file offset, as `(a; b) > file` run side by side do.
    ASSERT_EQ(write(output.Descriptor(), "other\n", 6), 6);
    results.Function(1);
    results.Symbol("List");
    // The file no longer ends where this output left it, so cutting it back would also remove the
    // other writer's text. The result is therefore reported as left in the output.
    EXPECT_TRUE(results.AbandonResult().leftInOutput);
    // The row's line end was still in the buffer.
    EXPECT_EQ(output.Text(), "header text of some lengthother\n\n");
}

TEST(MinikernelPrinter, AJsonValueCutInsideAPartIsClosedAsValidJson) {
    StringWriter rows;
    JsonPrinter cutRow(rows, latin1);
    cutRow.Function(2);
    cutRow.Symbol("List");
    for (const int value : {1, 2}) {
        // The inner list opens before its first value, so the loop sends one complete row, {1, 2}.
        if (value == 1) {
            cutRow.Function(2);
            cutRow.Symbol("List");
        }
        cutRow.Integer(value);
    }
    cutRow.Function(2);
    cutRow.Symbol("List");
    cutRow.Integer(3);
    cutRow.EndCutShort();
    EXPECT_EQ(rows.Text(), "[[1,2],[3]]\n");

    StringWriter expression;
    JsonPrinter cutExpression(expression, latin1);
    cutExpression.Function(1);
    cutExpression.Symbol("List");
    cutExpression.Function(3);
    cutExpression.Symbol("f");
    cutExpression.Integer(1);
    cutExpression.Integer(2);
    cutExpression.EndCutShort();
    // The text inside "expr" stays cut, with no bracket after f[1, 2, but the string, the object
    // and the array around it are closed, which is enough for valid JSON.
    EXPECT_EQ(expression.Text(), "[{\"expr\":\"f[1, 2\"}]\n");
}

}  // namespace
}  // namespace minikernel
