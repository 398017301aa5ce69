/*
 * Builds a command line that NextCommandWord splits back into the same words, quoting only the
 * words that need it.
 */
#include "windows_command_line.h"

namespace win32 {
namespace {

bool NeedsQuotes(std::string_view word) {
    return word.empty() || word.find_first_of(" \t\n\v\"") != std::string_view::npos;
}

void AppendQuoted(std::string& line, std::string_view word) {
    line += '"';
    size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Doubled backslashes plus one make the quote literal: a word holding \" is written as
            // \\\".
            line.append(backslashes * 2 + 1, '\\');
        } else {
            line.append(backslashes, '\\');
        }
        backslashes = 0;
        line += c;
    }
    // Undoubled, a final backslash would make the closing quote literal and the word would run on.
    line.append(backslashes * 2, '\\');
    line += '"';
}

}  // namespace

void AppendCommandWord(std::string& line, std::string_view word) {
    if (!line.empty()) {
        line += ' ';
    }
    if (NeedsQuotes(word)) {
        AppendQuoted(line, word);
    } else {
        line += word;
    }
}

std::string CommandLineOf(std::span<char* const> words) {
    std::string line;
    for (const char* word : words) {
        AppendCommandWord(line, word);
    }
    return line;
}

}  // namespace win32
