// Directory-search patterns with the DOS meaning Windows gives * and ? in FindFirstFile.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win32::files {

bool HasWildcards(std::string_view component);

class Wildcard {
  public:
    // Both pattern and names are folded (FoldedName) before matching.
    explicit Wildcard(std::u16string_view foldedPattern);
    bool Matches(std::u16string_view foldedName) const;

  private:
    enum class Kind { Literal, AnyRun, RunBeforeLastDot, OneOrNoneAtDot, DotOrEnd };
    struct Token {
        Kind kind;
        char16_t literal;
    };
    std::vector<Token> tokens_;
};

}  // namespace win32::files
