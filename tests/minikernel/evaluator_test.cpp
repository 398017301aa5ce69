#include <gtest/gtest.h>

#include "language/evaluator.h"
#include "language/reader.h"
#include "test_code_pages.h"

namespace minikernel {
namespace {

testing::Latin1CodePage latin1;

// The message lines that evaluating text prints.
std::vector<std::string> MessagesOf(const std::string& text) {
    std::vector<std::string> lines;
    Evaluator evaluator(
        latin1, [&](std::string_view line) { lines.emplace_back(line); },
        [](int, const Expression&, ResultFormat*) { return std::optional<Expression>(); });
    const ReadResult read = ReadExpression(text, latin1);
    EXPECT_TRUE(read.expression) << text << ": " << read.error;
    if (read.expression) {
        evaluator.Evaluate(*read.expression);
    }
    return lines;
}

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
        const std::string text = std::string("Veldrin::x = \"") + c.text + "\"; Message[Veldrin::x, 7, \"seven\"]";
        EXPECT_EQ(MessagesOf(text), std::vector<std::string>{c.line}) << c.text;
    }
}

}  // namespace
}  // namespace minikernel
