#include "session/answer_notes.h"

#include <algorithm>

namespace minikernel {
namespace {

constexpr unsigned utf7 = 65000;
constexpr unsigned utf8 = 65001;
constexpr unsigned gb18030 = 54936;

}  // namespace

AnswerNotes::AnswerNotes(ExpressionSink& next, unsigned codePage)
    : next_(next),
      codePage_(codePage),
      mayLoseCharacters_(codePage != utf8 && codePage != utf7 && codePage != gb18030) {}

void AnswerNotes::Function(std::size_t count) {
    emptyFunction_ = tokens_ == 0 && count == 0;
    ++tokens_;
    next_.Function(count);
}

void AnswerNotes::Symbol(std::string_view name) {
    // The head of an answer of no parts comes second.
    emptyList_ = emptyFunction_ && tokens_ == 1 && name == "List";
    ++tokens_;
    next_.Symbol(name);
}

void AnswerNotes::String(std::string_view text) {
    ++tokens_;
    // "?" is never the second byte of a double-byte character.
    if (mayLoseCharacters_) {
        questionMarks_ += static_cast<std::size_t>(std::count(text.begin(), text.end(), '?'));
    }
    next_.String(text);
}

std::vector<std::string> AnswerNotes::Lines(std::string_view call) const {
    std::vector<std::string> lines;
    if (emptyList_ && tokens_ == 2) {
        lines.push_back("minikernel: " + std::string(call) +
                        " answered {}, which holds not even the column names: the data set has no rows (or no "
                        "columns)");
    }
    if (questionMarks_ > 0) {
        lines.push_back("minikernel: the texts of the answer to " + std::string(call) + " hold " +
                        std::to_string(questionMarks_) + " \"?\", which code page " + std::to_string(codePage_) +
                        " writes for each character it cannot hold; a UTF-8 locale (such as LANG=C.UTF-8) keeps "
                        "every character");
    }
    return lines;
}

}  // namespace minikernel
