/*
 * Feeds short inputs to the evaluator inside the test process and compares the printed results,
 * messages, shared storage and exported files with fixed texts. An input goes through
 * ReadExpression, then Evaluate, and its result through a printer back to text, while messages
 * arrive separately by a callback. Session keeps one evaluator across inputs, so a definition made
 * by one input is there for the next, and the order of inputs matters. Check compares the result
 * of each case first and then collects the messages it caused.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "file_contents.h"
#include "language/evaluator.h"
#include "language/reader.h"
#include "language/short_form.h"
#include "printers/input_form.h"
#include "scratch_folder.h"
#include "test_code_pages.h"
#include "win32_test_hooks.h"

namespace minikernel {
namespace {

using veldrin::testing::ReadFileText;
using veldrin::testing::ScratchFolder;

// One code page object serves the reader, the evaluators and the printers here, so a text is read
// and written back under the same encoding.
testing::Latin1CodePage latin1;

// The message lines that evaluating text prints.
std::vector<std::string> MessagesOf(const std::string& text) {
    // Declared before the evaluator because the message callback appends to it by reference.
    std::vector<std::string> lines;
    Evaluator evaluator(
        latin1, [&](std::string_view line) { lines.emplace_back(line); },
        [](int, const Expression&, ResultFormat*) { return std::optional<Expression>(); });
    const ReadResult read = ReadExpression(text, latin1);
    EXPECT_TRUE(read.expression) << text << ": " << read.error;
    // EXPECT_TRUE records a failure but does not leave the function, so without this test a text
    // that cannot be read would dereference an empty optional.
    if (read.expression) {
        evaluator.Evaluate(*read.expression);
    }
    return lines;
}

// The arguments are 7 and "seven", so only `1` and `2` name one. The string goes in with its
// quotation marks. Text between backquotes stays as written when it is no number, carries a sign,
// is 0 or lies past the last argument; the number of 23 digits does not fit in 64 bits and must
// not wrap round to a valid position.
TEST(MinikernelMessages, PutsArgumentsForTheirNumbersAndLeavesOtherBackquotedTextAlone) {
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"`1` is not `2`.", "Veldrin::x: 7 is not \"seven\"."},
        {"see `a` here", "Veldrin::x: see `a` here"},
        {"`99999999999999999999999` is no argument", "Veldrin::x: `99999999999999999999999` is no argument"},
        {"`3`, `0`, `-1`, `+1` and `` are none either", "Veldrin::x: `3`, `0`, `-1`, `+1` and `` are none either"},
        {"a lone ` stays", "Veldrin::x: a lone ` stays"},
    };
    for (const auto& c : cases) {
        // A single input holds both steps: the part before the semicolon defines the message text,
        // and Message then looks it up. With "`1` is not `2`." the expected line is: Veldrin::x: 7
        // is not "seven".
        const std::string text = std::string("Veldrin::x = \"") + c.text + "\"; Message[Veldrin::x, 7, \"seven\"]";
        EXPECT_EQ(MessagesOf(text), std::vector<std::string>{c.line}) << c.text;
    }
}

// One evaluator for a session of inputs: each input's result in InputForm, and the messages it printed.
class Session {
  public:
    // The callback holds this, so a Session has to stay where it was built: a copied or moved one
    // would still send its messages to the first object.
    Session()
        : evaluator_(
              latin1, [this](std::string_view line) { messages_ += std::string(line) + "\n"; },
              [](int, const Expression&, ResultFormat*) { return std::optional<Expression>(); }) {}

    // A text that cannot be read fails the test and yields the default Expression, which equals
    // the symbol Null, so the caller carries on with a valid value.
    Expression Evaluate(const std::string& text) {
        const ReadResult read = ReadExpression(text, latin1);
        EXPECT_TRUE(read.expression) << text << ": " << read.error;
        return read.expression ? evaluator_.Evaluate(*read.expression) : Expression();
    }
    // Messages caused here are left in the session until Messages() takes them; calling Result
    // twice in a row adds the second input's lines to the first's.
    std::string Result(const std::string& text) { return InputFormText(Evaluate(text), latin1); }
    // The messages since the last call.
    std::string Messages() { return std::exchange(messages_, {}); }

  private:
    // Lines are joined with a newline after each, so an expected text ends in a newline too. It
    // stands before evaluator_ and is therefore constructed before, and destroyed after, the
    // evaluator whose callback writes to it.
    std::string messages_;
    Evaluator evaluator_;
};

// Leaving out messages does not skip the check: it demands that the input prints none.
struct Case {
    const char* input;
    const char* result;
    const char* messages = "";
};

// The order of the two checks matters, as Messages() empties what Result() gathered and so ties
// each message to its own input. Messages left over from an Evaluate before this call would count
// against the first case.
void Check(Session& session, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(session.Result(c.input), c.result) << c.input;
        EXPECT_EQ(session.Messages(), c.messages) << c.input;
    }
}

// The inputs sit at the edges of 64-bit arithmetic. 3037000500 squared is 9223372037000250000,
// which is 145474193 more than the largest signed 64-bit integer. The subtraction that gives 0 and
// the divisions that give 4294967296 check the way back from large values to small ones.
TEST(MinikernelArithmetic, KeepsIntegersExactBeyondSixtyFourBits) {
    Session session;
    Check(session, {
                       {"3037000500 3037000500", "9223372037000250000"},
                       {"3037000500 * 3037000500 * -3037000500", "-28011385488055777750125000000"},
                       {"9223372036854775807 + 1", "9223372036854775808"},
                       {"-9223372036854775808 - 1", "-9223372036854775809"},
                       {"123456789012345678901234567890 * 98765432109876543210",
                        "12193263113702179522496570642237463801111263526900"},
                       {"(9223372036854775807 + 1) - 9223372036854775808", "0"},
                       {"99999999999999999999999 / 3", "33333333333333333333333"},
                       {"18446744073709551616 / 4294967296", "4294967296"},
                       {"-18446744073709551616 / -4294967296", "4294967296"},
                   });
}

// Numbers in a sum or product are folded into one that comes first, so a + 1 + 2 becomes Plus[3,
// a], but like symbols are not collected: a - a stays a sum. Fractions are reduced with the sign
// on top, 6 / -4 giving Rational[-3, 2]. One inexact operand makes the result inexact, hence "4."
// with its point for 7 / 2 + 0.5.
TEST(MinikernelArithmetic, AddsSubtractsMultipliesAndDividesNumbersWithPrecedence) {
    Session session;
    Check(session, {
                       {"1 + 2 * 3", "7"},
                       {"(1 + 2) * 3", "9"},
                       {"2 3 - 4", "2"},
                       {"10 - 2 - 3", "5"},
                       {"-(1 + 2)", "-3"},
                       {"12 / 2 / 3", "2"},
                       {"7 / 2", "Rational[7, 2]"},
                       {"6 / -4", "Rational[-3, 2]"},
                       {"1/2 + 1/2", "1"},
                       {"1/3 * 3", "1"},
                       {"1.5 / 2", "0.75"},
                       {"1 + 2.5", "3.5"},
                       {"7 / 2 + 0.5", "4."},
                       {"2 * 0.5", "1."},
                       {"a + 1 + 2", "Plus[3, a]"},
                       {"2 a 3", "Times[6, a]"},
                       {"0 a", "0"},
                       {"a - a", "Plus[a, Times[-1, a]]"},
                       {"1 / 0", "ComplexInfinity", "Power::infy: Infinite expression Power[0, -1] encountered.\n"},
                       {"x = 4; x / 2 + x", "6"},
                   });
}

// Positions count from 1 at the front and from -1 at the back, and 0 gives the head. A failed Part
// comes back unevaluated with t replaced by its value, and the message names the piece where the
// lookup stopped: t[[2, 9]] complains about {1, 2, 3}, not the whole table. t[[All, 4]] fails in
// all three rows but reports just the first.
TEST(MinikernelLookingIntoAList, TakesPartsAsTheKernelDoes) {
    Session session;
    // Check does not clear messages beforehand, so this assignment must print none or the first
    // case fails.
    session.Evaluate("t = {{\"a\", \"b\", \"c\"}, {1, 2, 3}, {4, 5, 6}}");
    Check(session,
          {
              {"t[[2]]", "{1, 2, 3}"},
              {"t[[2, 3]]", "3"},
              {"t[[-1]]", "{4, 5, 6}"},
              {"t[[-1, -3]]", "4"},
              {"t[[All, 2]]", "{\"b\", 2, 5}"},
              {"t[[All, -1]]", "{\"c\", 3, 6}"},
              {"t[[2, All]]", "{1, 2, 3}"},
              {"t[[0]]", "List"},
              {"t[[1, 1, 0]]", "String"},
              {"t[[2]] + t[[3, 1]]", "Plus[4, {1, 2, 3}]"},
              {"t[[4]]", "Part[{{\"a\", \"b\", \"c\"}, {1, 2, 3}, {4, 5, 6}}, 4]",
               "Part::partw: Part 4 of {{\"a\", \"b\", \"c\"}, {1, 2, 3}, {4, 5, 6}} does not exist.\n"},
              {"t[[-4]]", "Part[{{\"a\", \"b\", \"c\"}, {1, 2, 3}, {4, 5, 6}}, -4]",
               "Part::partw: Part -4 of {{\"a\", \"b\", \"c\"}, {1, 2, 3}, {4, 5, 6}} does not exist.\n"},
              {"t[[2, 9]]", "Part[{{\"a\", \"b\", \"c\"}, {1, 2, 3}, {4, 5, 6}}, 2, 9]",
               "Part::partw: Part 9 of {1, 2, 3} does not exist.\n"},
              {"t[[All, 4]]", "Part[{{\"a\", \"b\", \"c\"}, {1, 2, 3}, {4, 5, 6}}, All, 4]",
               "Part::partw: Part 4 of {\"a\", \"b\", \"c\"} does not exist.\n"},
              {"t[[2, 1, 1]]", "Part[{{\"a\", \"b\", \"c\"}, {1, 2, 3}, {4, 5, 6}}, 2, 1, 1]",
               "Part::partd: The indices of Part[{{\"a\", \"b\", \"c\"}, {1, 2, 3}, {4, 5, 6}}, 2, 1, 1] go "
               "deeper than the object.\n"},
              {"t[[\"x\"]]", "Part[{{\"a\", \"b\", \"c\"}, {1, 2, 3}, {4, 5, 6}}, \"x\"]",
               "Part::pkspec1: The expression \"x\" cannot be used as a part index.\n"},
              {"t[[99999999999999999999]]", "Part[{{\"a\", \"b\", \"c\"}, {1, 2, 3}, {4, 5, 6}}, 99999999999999999999]",
               "Part::partw: Part 99999999999999999999 of {{\"a\", \"b\", \"c\"}, {1, 2, 3}, {4, 5, 6}} does not "
               "exist.\n"},
          });
}

// Negative positions count from the end, so {-2, -1} in five elements means 4 through 5. Taking 0
// or all 5 is allowed, 6 is refused whole rather than trimmed, and so is the backward range {4,
// 2}. Dimensions goes a level deeper only while the parts agree in length: {{1, 2}, {3}} has rows
// of 2 and 1 and gives {2}. It also works for heads other than List, as f[g[1], g[2]] shows.
TEST(MinikernelLookingIntoAList, CountsTakesAndDropsAsTheKernelDoes) {
    Session session;
    session.Evaluate("x = {1, 2, 3, 4, 5}");
    Check(session,
          {
              {"Length[x]", "5"},
              {"Length[{}]", "0"},
              {"Length[7]", "0"},
              {"Length[f[a, b]]", "2"},
              {"Length[x, x]", "Length[{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}]",
               "Length::argx: Length called with 2 arguments; 1 argument is expected.\n"},
              {"First[x]", "1"},
              {"Last[x]", "5"},
              {"First[{}]", "First[{}]", "First::nofirst: {} has zero length and no first element.\n"},
              {"Last[{}]", "Last[{}]", "Last::nolast: {} has zero length and no last element.\n"},
              {"First[7]", "First[7]", "First::normal: Nonatomic expression expected at position 1 in First[7].\n"},
              {"Take[x, 2]", "{1, 2}"},
              {"Take[x, -2]", "{4, 5}"},
              {"Take[x, {2, 4}]", "{2, 3, 4}"},
              {"Take[x, {-2, -1}]", "{4, 5}"},
              {"Take[x, {3}]", "{3}"},
              {"Take[x, 0]", "{}"},
              {"Take[x, 5]", "{1, 2, 3, 4, 5}"},
              {"Take[x, 6]", "Take[{1, 2, 3, 4, 5}, 6]",
               "Take::take: Cannot take positions 1 through 6 in {1, 2, 3, 4, 5}.\n"},
              {"Take[x, -6]", "Take[{1, 2, 3, 4, 5}, -6]",
               "Take::take: Cannot take positions -6 through -1 in {1, 2, 3, 4, 5}.\n"},
              {"Take[x, {4, 2}]", "Take[{1, 2, 3, 4, 5}, {4, 2}]",
               "Take::take: Cannot take positions 4 through 2 in {1, 2, 3, 4, 5}.\n"},
              {"Take[x, a]", "Take[{1, 2, 3, 4, 5}, a]",
               "Take::seqs: A count or range (+n, -n, {+n}, {-n}, {m, n}) is expected at position 2 in "
               "Take[{1, 2, 3, 4, 5}, a].\n"},
              {"Drop[x, 2]", "{3, 4, 5}"},
              {"Drop[x, -2]", "{1, 2, 3}"},
              {"Drop[x, {2, 4}]", "{1, 5}"},
              {"Drop[x, 0]", "{1, 2, 3, 4, 5}"},
              {"Drop[x, 9]", "Drop[{1, 2, 3, 4, 5}, 9]",
               "Drop::drop: Cannot drop positions 1 through 9 in {1, 2, 3, 4, 5}.\n"},
              {"Dimensions[{{1, 2}, {3, 4}, {5, 6}}]", "{3, 2}"},
              {"Dimensions[{{1, 2}, {3}}]", "{2}"},
              {"Dimensions[{{1, {2}}, {3, 4}}]", "{2, 2}"},
              {"Dimensions[{}]", "{0}"},
              {"Dimensions[7]", "{}"},
              {"Dimensions[f[g[1], g[2]]]", "{2, 1}"},
          });
}

// Equality would not do here, since a deep copy is equal as well; SharesPartsWith tells whether a
// lookup or assignment duplicated the table. Argument counts from 0 where Part counts from 1, so
// t[[2]] is compared with Argument(1).
TEST(MinikernelLookingIntoAList, SharesThePartsOfWhatItLooksInto) {
    Session session;
    const Expression table = session.Evaluate("t = {{1, 2}, {3, 4}, {\"a long text of some length\", 5}}");
    EXPECT_TRUE(session.Evaluate("t").SharesPartsWith(table));
    EXPECT_TRUE(session.Evaluate("u = t; u").SharesPartsWith(table));
    EXPECT_TRUE(session.Evaluate("t[[2]]").SharesPartsWith(table.Argument(1)));
    EXPECT_TRUE(session.Evaluate("Last[t]").SharesPartsWith(table.Argument(2)));
    // An input list whose elements are what they evaluate to is kept as it was read.
    const ReadResult read = ReadExpression("{1, 2.5, \"x\", {3}}", latin1);
    ASSERT_TRUE(read.expression);
    // An evaluator of its own, because Session::Evaluate does not hand out the expression it read,
    // and that very object is needed for the comparison.
    Evaluator evaluator(
        latin1, [](std::string_view) {},
        [](int, const Expression&, ResultFormat*) { return std::optional<Expression>(); });
    EXPECT_TRUE(evaluator.Evaluate(*read.expression).SharesPartsWith(*read.expression));
}

TEST(MinikernelExpressions, HoldTextsOfEveryLengthWholeInSixteenBytes) {
    // A text of 100000 characters cannot lie inside an object of this size, so copying and moving
    // have to handle storage outside it as well.
    static_assert(sizeof(Expression) == 16);
    // The length is given for "a\0b" because a std::string built from the bare literal would end
    // at the zero byte.
    for (const std::string& text : {std::string(), std::string(14, 'x'), std::string(15, 'y'), std::string("a\0b", 3),
                                    std::string(100000, 'z')}) {
        const Expression string = Expression::String(text);
        EXPECT_EQ(string.Kind(), ExpressionKind::String);
        EXPECT_EQ(string.Text(), text);
        Expression copy = string;
        EXPECT_EQ(copy, string);
        // From here on only the new object is read; the state of the one moved from is not relied
        // on.
        Expression moved = std::move(copy);
        EXPECT_EQ(moved.Text(), text);
    }
    // Both texts agree in their first 14 characters, so equality has to take the length into
    // account; the next line has the same characters but different kinds.
    EXPECT_FALSE(Expression::String(std::string(15, 'y')) == Expression::String(std::string(14, 'y')));
    EXPECT_FALSE(Expression::String("Null") == Expression::Symbol("Null"));
    EXPECT_EQ(Expression(), Expression::Symbol("Null"));
}

// The terminal's view of a long result: its first and last parts, <<n>> for the rest.
TEST(MinikernelShortForm, ShowsTheEndsOfALongListAndCountsWhatItLeavesOut) {
    // The count and the parts shown add up to the whole: 6 + 991 + 3 = 1000. The shortened text is
    // 43 characters long for a width of 40, so the width is a goal and not a strict limit.
    std::string list = "{";
    for (int i = 1; i <= 1000; ++i) {
        list += (i > 1 ? ", " : "") + std::to_string(i);
    }
    list += "}";
    const Expression longList = *ReadExpression(list, latin1).expression;
    EXPECT_EQ(ShortInputFormText(longList, 40, latin1), "{1, 2, 3, 4, 5, 6, <<991>>, 998, 999, 1000}");
    // The whole list takes 4893 characters, well under this width, so nothing is left out.
    EXPECT_EQ(ShortInputFormText(longList, 100000, latin1), list);
    // A part too long for either end is shortened in its turn.
    const Expression nested = *ReadExpression("{" + list + "}", latin1).expression;
    EXPECT_EQ(ShortInputFormText(nested, 40, latin1), "{{1, 2, 3, 4, 5, 6, <<991>>, 998, 999, 1000}}");
    // A long atom, or a head with no elements, stays whole.
    const std::string text = "\"" + std::string(100, 'x') + "\"";
    EXPECT_EQ(ShortInputFormText(*ReadExpression(text + "[]", latin1).expression, 40, latin1), text + "[]");
    EXPECT_EQ(ShortInputFormText(*ReadExpression(text, latin1).expression, 40, latin1), text);
    // Two long parts share the width, so each shows less than a single one would: 3 + 996 + 1
    // elements instead of 6 + 991 + 3.
    const Expression pair = *ReadExpression("{" + list + ", " + list + "}", latin1).expression;
    EXPECT_EQ(ShortInputFormText(pair, 40, latin1), "{{1, 2, 3, <<996>>, 1000}, {1, 2, 3, <<996>>, 1000}}");
}

TEST(MinikernelShortForm, ShortensATableInAMessage) {
    Session session;
    std::string list = "t = {";
    for (int i = 1; i <= 1000; ++i) {
        list += (i > 1 ? ", " : "") + std::to_string(i);
    }
    session.Evaluate(list + "}");
    // Throws away whatever the definition printed, so that the text examined below comes from the
    // failed Part alone.
    session.Messages();
    // One past the last position; the message has to quote the list, which in full would be 4893
    // characters.
    session.Evaluate("t[[1001]]");
    const std::string message = session.Messages();
    EXPECT_TRUE(message.starts_with("Part::partw: Part 1001 of {1, 2, ")) << message;
    // Finding a comma after the count proves that the list's last elements are shown too, not just
    // its beginning.
    EXPECT_NE(message.find(">>, "), std::string::npos) << message;
    EXPECT_LT(message.size(), 250u) << message;
}

// A scratch folder of the test's own.
// A scratch folder, and the paths of files in it.
class ExportFolder {
  public:
    // Only builds the path: the file need not exist, and missing folders in the name are not
    // created.
    std::string File(const std::string& name) const { return (scratch_.path() / name).string(); }
    const std::filesystem::path& Path() const { return scratch_.path(); }

  private:
    ScratchFolder scratch_;
};

// The format follows the file name's ending, whatever its case. The same table shows where the two
// differ: "a, b" needs quotation marks in CSV because of its comma, and Missing[] becomes an empty
// field there but null in JSON. The number 1000000. loses its trailing point in both.
TEST(MinikernelExport, WritesCsvAndJsonAsTheFormatsDoAndAnswersTheFileName) {
    const ExportFolder folder;
    Session session;
    session.Evaluate("t = {{\"name\", \"x\"}, {\"a, b\", 1.5}, {Missing[], 1000000.}}");
    const struct {
        const char* name;
        const char* contents;
    } cases[] = {
        {"t.csv", "name,x\n\"a, b\",1.5\n,1000000\n"},
        {"T.JSON", "[[\"name\",\"x\"],[\"a, b\",1.5],[null,1000000]]\n"},
    };
    for (const auto& c : cases) {
        const std::string path = folder.File(c.name);
        // The path goes into the input's string literal as it is, which works as long as it holds
        // no quotation mark or backslash. InputForm puts quotation marks around the answer.
        EXPECT_EQ(session.Result("Export[\"" + path + "\", t]"), "\"" + path + "\"");
        EXPECT_EQ(session.Messages(), "");
        EXPECT_EQ(ReadFileText(path), c.contents) << c.name;
    }
    // A path on the drive Z: is the host's, from its root.
    std::string windowsPath = "Z:" + folder.File("z.csv");
    // Each slash becomes two backslashes, which the reader takes as one escaped backslash:
    // /tmp/z.csv turns into \\tmp\\z.csv. Moving on by 2 steps over the pair just written.
    // InputForm escapes the answer again, so the same text serves as input and as expected result.
    for (std::size_t at = 0; (at = windowsPath.find('/', at)) != std::string::npos; at += 2) {
        windowsPath.replace(at, 1, "\\\\");
    }
    EXPECT_EQ(session.Result("Export[\"" + windowsPath + "\", {{1}}]"), "\"" + windowsPath + "\"") << windowsPath;
    EXPECT_EQ(ReadFileText(folder.File("z.csv")), "1\n");
    // Any drive of the drive map, as the program's paths take it.
    win32::testing::UseDriveMap("D=" + folder.Path().string());
    // The drive map must be set before this call. The check at the end reads d.csv by its host
    // path, which proves that the root of D: led to the scratch folder.
    EXPECT_EQ(session.Result("Export[\"D:\\\\d.csv\", {{2}}]"), "\"D:\\\\d.csv\"");
    win32::testing::UseDriveMap("");
    EXPECT_EQ(ReadFileText(folder.File("d.csv")), "2\n");
}

// Both failures answer $Failed, so only the message tells an unknown file ending from a folder
// that is not there.
TEST(MinikernelExport, SaysWhyAFileWasNotWritten) {
    const ExportFolder folder;
    Session session;
    const std::string text = folder.File("t.txt");
    EXPECT_EQ(session.Result("Export[\"" + text + "\", {1}]"), "$Failed");
    EXPECT_EQ(session.Messages(), "Export::infer: Cannot infer format of file \"" + text + "\".\n");
    // The format is settled before the file is opened: a refused export must not leave an empty
    // file behind.
    EXPECT_FALSE(std::filesystem::exists(text));
    // The ending is a known one, so the format is found and opening is what fails; Export does not
    // create the missing folders.
    const std::string nowhere = folder.File("no/such/folder.csv");
    EXPECT_EQ(session.Result("Export[\"" + nowhere + "\", {1}]"), "$Failed");
    EXPECT_EQ(session.Messages(), "Export::noopen: Cannot open \"" + nowhere + "\".\n");
}

}  // namespace
}  // namespace minikernel
