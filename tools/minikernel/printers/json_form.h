// Prints expressions as JSON as their tokens arrive: lists as arrays, strings
// as strings (UTF-8), numbers as numbers, Missing[] as null, anything else as
// {"expr":"<InputForm>"}.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "language/code_page.h"
#include "language/expression_sink.h"
#include "printers/input_form.h"
#include "printers/text_writer.h"

namespace minikernel {

// A JSON string literal of text, which is in codePage.
void WriteJsonString(TextWriter& out, std::string_view text, const CodePage& codePage);

// Writes what it is given as the inside of a JSON string.
class JsonStringContentWriter final : public TextWriter {
  public:
    JsonStringContentWriter(TextWriter& out, const CodePage& codePage) : out_(out), codePage_(codePage) {}

  private:
    void Put(std::string_view text) override;
    TextWriter& out_;
    const CodePage& codePage_;
};

class JsonPrinter final : public ExpressionSink {
  public:
    JsonPrinter(TextWriter& out, const CodePage& codePage);

    void Function(std::size_t argumentCount) override;
    void Symbol(std::string_view name) override;
    void String(std::string_view text) override;
    void Integer(int64_t value) override;
    void Real(double value) override;

    bool Complete() const { return complete_; }
    // What closes the outermost value and its line where one of its parts has just ended.
    std::string_view ClosingAtWholePart() const { return stack_.empty() ? "\"}\n" : "]\n"; }
    // Closes whatever is open and the line, so that what was written is one valid value.
    void EndCutShort();

  private:
    struct Frame {
        std::size_t elementsToCome;
        bool awaitingHead;
        bool first;
    };
    void BeginValue();
    void EndValue();
    // Turns the function whose head is about to arrive into {"expr": ...}.
    void StartExpressionObject();
    bool ForwardedToExpression();

    TextWriter& out_;
    const CodePage& codePage_;
    JsonStringContentWriter expressionText_;
    std::optional<InputFormPrinter> expression_;
    std::vector<Frame> stack_;
    bool complete_ = false;
};

}  // namespace minikernel
