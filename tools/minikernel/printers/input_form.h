// Prints expressions in InputForm as their tokens arrive: lists in braces,
// strings quoted with escapes, reals in their shortest form, everything else
// as head[arguments].
#pragma once

#include <string>
#include <vector>

#include "language/code_page.h"
#include "language/expression_sink.h"
#include "printers/text_writer.h"

namespace minikernel {

class InputFormPrinter final : public ExpressionSink {
  public:
    InputFormPrinter(TextWriter& out, const CodePage& codePage) : out_(out), codePage_(codePage) {}

    void Function(std::size_t argumentCount) override;
    void Symbol(std::string_view name) override;
    void String(std::string_view text) override;
    void Integer(int64_t value) override;
    void Real(double value) override;
    void BigIntegerDigits(std::string_view digits) override { Number(digits); }

    // The last token ended a whole expression.
    bool Complete() const { return complete_; }

  private:
    struct Frame {
        std::size_t argumentsToCome;
        bool awaitingHead;
        bool isList;
        bool first;
    };
    void BeginPart();
    void EndPart();
    void Number(std::string_view text);

    TextWriter& out_;
    const CodePage& codePage_;
    std::vector<Frame> stack_;
    bool complete_ = false;
};

// A string literal that reads back as text: "a\"b\\c".
void WriteStringLiteral(TextWriter& out, std::string_view text, const CodePage& codePage);

std::string InputFormText(const Expression& expression, const CodePage& codePage);

}  // namespace minikernel
