/*
 * Feeds source text to ReadExpression and compares the outcome with an expected string, mostly by
 * way of InputFormText, so most cases check the reader and the printer together. ReadBack joins
 * the two and folds a reading error, a blank input and a printed form into one string, which lets
 * tables of cases cover successes and failures alike. The string tests look at Text() instead,
 * because printing would escape the bytes again.
 */
#include <gtest/gtest.h>

#include "language/reader.h"
#include "printers/input_form.h"
#include "test_code_pages.h"

namespace minikernel {
namespace {

testing::Latin1CodePage latin1;
testing::ShiftJisCodePage shiftJis;

// The error is looked at first, so that a failed reading is told apart from a blank input, which
// has neither error nor expression. Reading and printing share the code page and so agree on which
// bytes form one character.
std::string ReadBack(std::string_view text, const CodePage& codePage = latin1) {
    const ReadResult result = ReadExpression(text, codePage);
    if (!result.error.empty()) {
        return "error: " + result.error;
    }
    if (!result.expression) {
        return "nothing";
    }
    return InputFormText(*result.expression, codePage);
}

// Expressions side by side multiply, which is why a Message call followed by a string becomes
// Times. A semicolon at the end adds Null, and = groups from the right.
TEST(MinikernelReader, ReadsTheLanguageOfTheInstallExchangeAndTheRequests) {
    const struct {
        const char* text;
        const char* form;
    } cases[] = {
        {"Veldrin::usage = \"Veldrin[s] uses SAS\"", "Set[MessageName[Veldrin, \"usage\"], \"Veldrin[s] uses SAS\"]"},
        {"Message[Veldrin::unableToOpenSASDS]\"no \\\"such\\\" table\"",
         "Times[Message[MessageName[Veldrin, \"unableToOpenSASDS\"]], \"no \\\"such\\\" table\"]"},
        {"Veldrin[s_String]", "Veldrin[Pattern[s, Blank[String]]]"},
        {"f[_, x_, _Integer]", "f[Blank[], Pattern[x, Blank[]], Blank[Integer]]"},
        {"{ s }", "{s}"},
        {"Module[{me = $ParentLink}, $ParentLink = x; Message[$ParentLink::notfe, me]; me]",
         "Module[{Set[me, $ParentLink]}, CompoundExpression[Set[$ParentLink, x], "
         "Message[MessageName[$ParentLink, \"notfe\"], me], me]]"},
        {"a; b;", "CompoundExpression[a, b, Null]"},
        {"a = b = 2 3", "Set[a, Set[b, Times[2, 3]]]"},
        {"-x * (y)", "Times[Times[-1, x], y]"},
        {"f[a][b, {}]", "f[a][b, {}]"},
        {"(-5)[x] (-0.)[y]", "Times[(-5)[x], (-0.)[y]]"},
        {"CallPacket[-1, {\"x\"}] (* a comment *)", "CallPacket[-1, {\"x\"}]"},
        {"   ", "nothing"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadBack(c.text), c.form) << c.text;
    }
}

// Nothing is computed, so -6/3 stays a product with a power. Division binds tighter than
// juxtaposition: 2 a/b forms a/b first and nests it, while a/b/c stays one flat Times. A
// subtracted number takes the sign itself, so - 4 gives -4, but - c gives Times[-1, c]. In
// d[[f[1]]] the first ] must close f before ]] closes the part.
TEST(MinikernelReader, ReadsArithmeticAndPartsAsTheKernelDoes) {
    const struct {
        const char* text;
        const char* form;
    } cases[] = {
        {"a + b - c", "Plus[a, b, Times[-1, c]]"},
        {"a - 1", "Plus[a, -1]"},
        {"1 + 2 * 3", "Plus[1, Times[2, 3]]"},
        {"1 + 2 3 - 4", "Plus[1, Times[2, 3], -4]"},
        {"a/b/c", "Times[a, Power[b, -1], Power[c, -1]]"},
        {"2 a/b", "Times[2, Times[a, Power[b, -1]]]"},
        {"-6/3", "Times[-6, Power[3, -1]]"},
        {"(1 + 2) 3", "Times[Plus[1, 2], 3]"},
        {"x = 1 + 2; -x", "CompoundExpression[Set[x, Plus[1, 2]], Times[-1, x]]"},
        {"a - -2", "Plus[a, 2]"},
        {"d[[1]]", "Part[d, 1]"},
        {"d[[All, 2]]", "Part[d, All, 2]"},
        {"d[[-1, 2]]", "Part[d, -1, 2]"},
        {"d[[f[1]]]", "Part[d, f[1]]"},
        {"d[[1]][[2]]", "Part[Part[d, 1], 2]"},
        {"f[d[[1]]]", "f[Part[d, 1]]"},
        {"Length[d] + 1", "Plus[Length[d], 1]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadBack(c.text), c.form) << c.text;
    }
}

// 9223372036854775808 is one above the largest signed 64-bit integer and must neither wrap nor
// turn into a real. The smallest positive double prints as 5.*^-324 because one digit already
// identifies it, and 1.*^400 is refused instead of becoming infinity.
TEST(MinikernelReader, ReadsNumbersExactly) {
    const struct {
        const char* text;
        const char* form;
    } cases[] = {
        {"18", "18"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"9223372036854775808", "9223372036854775808"},
        {"-123456789012345678901234567890", "-123456789012345678901234567890"},
        {"000000000000000000000000000042", "42"},
        {"18.", "18."},
        {"3.5", "3.5"},
        {".25", "0.25"},
        {"1.*^20", "1.*^20"},
        {"-2.5*^-7", "-2.5*^-7"},
        {"0.1", "0.1"},
        {"1.7976931348623157*^308", "1.7976931348623157*^308"},
        {"4.9406564584124654*^-324", "5.*^-324"},
        {"1.*^400", "error: the number 1.e400 is out of range at character 1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadBack(c.text), c.form) << c.text;
    }
}

// \.41 is the byte 0x41, the letter A, and the unknown escape \d keeps its backslash.
TEST(MinikernelReader, ReadsStringEscapes) {
    const ReadResult result = ReadExpression(R"("q\" b\\ n\n t\t hex\.41 odd\d")", latin1);
    ASSERT_TRUE(result.expression) << result.error;
    EXPECT_EQ(result.expression->Text(), "q\" b\\ n\n t\t hexA odd\\d");
}

TEST(MinikernelReader, TakesATwoByteCharacterWholeInAString) {
    // The second byte of 0x95 0x5C is a backslash; it must not escape what follows.
    const std::string text = "Veldrin[\"C:\\\\\x95\x5C\\\\x.sas7bdat\"]";
    const ReadResult result = ReadExpression(text, shiftJis);
    ASSERT_TRUE(result.expression) << result.error;
    EXPECT_EQ(result.expression->Argument(0).Text(), "C:\\\x95\x5C\\x.sas7bdat");

    // A lead byte that ends a string prints escaped, or it would take the closing quote with it.
    EXPECT_EQ(ReadBack("\"a\\.81\"", shiftJis), "\"a\\.81\"");

    // In Latin-1 0x95 stands alone, so 0x5C is a real backslash and escapes the quote after it.
    // The string then has no end, and the error points at its opening quote.
    const ReadResult asLatin1 = ReadExpression("\"\x95\x5C\"", latin1);
    EXPECT_FALSE(asLatin1.expression);
    EXPECT_EQ(asLatin1.error, "string not closed at character 1");
}

// Characters count from 1, and an input that ends too soon is reported one past its last
// character: f[a, b has six, so the error is at 7. Strings and comments left open are reported
// where they begin. The two opening brackets of a part must touch.
TEST(MinikernelReader, SaysWhatIsWrongAndWhere) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"f[a, b", "expected ']' but found the end of the input at character 7"},
        {"{1, 2", "expected '}' but found the end of the input at character 6"},
        {"f[a]]", "unexpected ']' at character 5"},
        {"f[a,]", "expected an expression but found ']' at character 5"},
        {"\"open", "string not closed at character 1"},
        {"a ~ b", "unexpected character '~' at character 3"},
        {"d[[]]", "expected a part but found ']' at character 4"},
        {"d[[1]", "expected ']]' but found the end of the input at character 6"},
        {"d[ [1]]", "expected an expression but found '[' at character 4"},
        {"{[[1]]}", "expected an expression but found '[[' at character 2"},
        {"a +", "expected an expression but found the end of the input at character 4"},
        {"a / / b", "expected an expression but found '/' at character 5"},
        {"a::", "a message tag must follow :: at character 4"},
        {"\"\\.4\"", "\\. must be followed by two hexadecimal digits at character 2"},
        {"(* open", "comment not closed at character 1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadBack(c.text), std::string("error: ") + c.error) << c.text;
    }
}

// Braces stop at the 257th, so 256 may be open at once. Chains such as f[][] keep few brackets
// open, yet each link puts the earlier ones one level deeper, so they have a limit too: the 512th
// [] closes at character 1025, and the 513th :: starts at 1538.
TEST(MinikernelReader, RefusesNestingTooDeepForWhatReadsItAfterwards) {
    auto repeat = [](std::string_view piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += piece;
        return text;
    };
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {std::string(2000, '{'), "expression nested too deeply at character 257"},
        {"f" + repeat("[]", 100000), "expression nested too deeply at character 1025"},
        {"a" + repeat("::a", 32000) + "::b", "expression nested too deeply at character 1538"},
        {"(f[x])" + repeat("[x]", 600), "expression nested too deeply at character 1535"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadBack(c.text), std::string("error: ") + c.error) << c.text.substr(0, 20);
    }
    EXPECT_EQ(ReadBack("a::b::c"), "MessageName[MessageName[a, \"b\"], \"c\"]");
}

}  // namespace
}  // namespace minikernel
