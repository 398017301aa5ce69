#include "session/answer_notes.h"

namespace minikernel {
namespace {

constexpr unsigned utf7 = 65000;
constexpr unsigned utf8 = 65001;
constexpr unsigned gb18030 = 54936;

}  // namespace

AnswerNotes::AnswerNotes(unsigned codePage)
    : codePage_(codePage), mayLoseCharacters_(codePage != utf8 && codePage != utf7 && codePage != gb18030) {}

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
