// What the printed form of an answer does not show, said on standard error:
// an empty answer prints nothing in CSV, and a text the code page cannot hold
// arrives with "?" in place of each character that it lacks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "language/expression_sink.h"

namespace minikernel {

// Passes an answer's tokens on to next, and notes what is worth a word.
class AnswerNotes final : public ExpressionSink {
  public:
    // codePage: the number of the code page the program wrote its texts in.
    AnswerNotes(ExpressionSink& next, unsigned codePage);

    void Function(std::size_t count) override;
    void Symbol(std::string_view name) override;
    void String(std::string_view text) override;
    void Integer(int64_t value) override {
        ++tokens_;
        next_.Integer(value);
    }
    void Real(double value) override {
        ++tokens_;
        next_.Real(value);
    }

    // The notes on the answer to call, one line each, once it has ended.
    std::vector<std::string> Lines(std::string_view call) const;

  private:
    ExpressionSink& next_;
    unsigned codePage_;
    // Only a code page short of Unicode puts "?" for what it lacks.
    bool mayLoseCharacters_;
    std::size_t tokens_ = 0;
    bool emptyFunction_ = false;
    bool emptyList_ = false;
    std::size_t questionMarks_ = 0;
};

}  // namespace minikernel
