#include "wildcard.h"

#include <algorithm>

namespace win32::files {

bool HasWildcards(std::string_view component) {
    return component.find_first_of("*?") != std::string_view::npos;
}

// As Windows turns a pattern into its DOS form: "*." becomes a run that stops before the
// last dot, "?" may match nothing at a dot or the end, and ".*" / ".?" also match the end.
// So "*.*" matches every name, with or without a dot.
Wildcard::Wildcard(std::u16string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i];
        const char16_t next = i + 1 < pattern.size() ? pattern[i + 1] : u'\0';
        if (c == u'?') {
            tokens_.push_back({Kind::OneOrNoneAtDot, c});
        } else if (c == u'.' && (next == u'?' || next == u'*')) {
            tokens_.push_back({Kind::DotOrEnd, c});
        } else if (c == u'*') {
            tokens_.push_back({next == u'.' ? Kind::RunBeforeLastDot : Kind::AnyRun, c});
        } else {
            tokens_.push_back({Kind::Literal, c});
        }
    }
}

bool Wildcard::Matches(std::u16string_view name) const {
    const std::size_t tokenCount = tokens_.size();
    const std::size_t nameLength = name.size();
    const std::size_t lastDot = name.rfind(u'.');
    // reachable[t][n]: the first t tokens can match the first n characters.
    std::vector<std::vector<bool>> reachable(tokenCount + 1, std::vector<bool>(nameLength + 1, false));
    reachable[0][0] = true;
    for (std::size_t t = 0; t < tokenCount; ++t) {
        const Token& token = tokens_[t];
        for (std::size_t n = 0; n <= nameLength; ++n) {
            if (!reachable[t][n]) continue;
            const bool atEndOrDot = n == nameLength || name[n] == u'.';
            switch (token.kind) {
                case Kind::Literal:
                    if (n < nameLength && name[n] == token.literal) reachable[t + 1][n + 1] = true;
                    break;
                case Kind::AnyRun:
                    for (std::size_t m = n; m <= nameLength; ++m) reachable[t + 1][m] = true;
                    break;
                case Kind::RunBeforeLastDot: {
                    const std::size_t limit = lastDot == std::u16string_view::npos ? nameLength : std::max(n, lastDot);
                    for (std::size_t m = n; m <= limit; ++m) reachable[t + 1][m] = true;
                    break;
                }
                case Kind::OneOrNoneAtDot:
                    if (atEndOrDot) {
                        reachable[t + 1][n] = true;
                    } else {
                        reachable[t + 1][n + 1] = true;
                    }
                    break;
                case Kind::DotOrEnd:
                    if (n < nameLength && name[n] == u'.') reachable[t + 1][n + 1] = true;
                    if (n == nameLength) reachable[t + 1][n] = true;
                    break;
            }
        }
    }
    return reachable[tokenCount][nameLength];
}

}  // namespace win32::files
