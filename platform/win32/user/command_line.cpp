#include "command_line.h"

#include <string_view>

namespace win32 {
namespace {

bool NeedsQuotes(std::string_view word) {
    return word.empty() || word.find_first_of(" \t\n\v\"") != std::string_view::npos;
}

// Backslashes are plain characters unless a quote follows them; before a quote, and before
// the closing quote, each must be doubled.
void AppendQuoted(std::string& line, std::string_view word) {
    line += '"';
    size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            line.append(backslashes * 2 + 1, '\\');
        } else {
            line.append(backslashes, '\\');
        }
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
}

}  // namespace

std::string CommandLineOf(std::span<char* const> words) {
    std::string line;
    bool first = true;
    for (const char* word : words) {
        if (!first) {
            line += ' ';
        }
        first = false;
        if (NeedsQuotes(word)) {
            AppendQuoted(line, word);
        } else {
            line += word;
        }
    }
    return line;
}

}  // namespace win32
