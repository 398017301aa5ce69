// What the printed form of an answer does not show, said on standard error:
// an empty answer prints nothing in CSV, and a text the code page cannot hold
// arrives with "?" in place of each character that it lacks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace minikernel {

// Notes what is worth a word in an answer's tokens, which pass by it on their way
// to the printer. Inline: a call per token, as it was, took 16 M of the kernel's
// 650 M instructions for 200,000 rows of sasgen --bench data in CSV.
class AnswerNotes {
  public:
    // codePage: the number of the code page the program wrote its texts in.
    explicit AnswerNotes(unsigned codePage);

    void Function(std::size_t count) {
        emptyFunction_ = tokens_ == 0 && count == 0;
        ++tokens_;
    }
    void Symbol(std::string_view name) {
        // The head of an answer of no parts comes second.
        if (tokens_ == 1) {
            emptyList_ = emptyFunction_ && name == "List";
        }
        ++tokens_;
    }
    void String(std::string_view text) {
        ++tokens_;
        // "?" is never the second byte of a double-byte character.
        if (mayLoseCharacters_) {
            questionMarks_ += static_cast<std::size_t>(std::count(text.begin(), text.end(), '?'));
        }
    }
    // An integer or a real.
    void Number() { ++tokens_; }

    // The notes on the answer to call, one line each, once it has ended.
    std::vector<std::string> Lines(std::string_view call) const;

  private:
    unsigned codePage_;
    // Only a code page short of Unicode puts "?" for what it lacks.
    bool mayLoseCharacters_;
    std::size_t tokens_ = 0;
    bool emptyFunction_ = false;
    bool emptyList_ = false;
    std::size_t questionMarks_ = 0;
};

}  // namespace minikernel
