// A Windows command line: the words a program is given, joined into the one line Windows
// passes, and split back by the C runtime's rules. Each word comes back as it was.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace win32 {

// Appends `word` to `line`, after a blank unless `line` is empty, quoted where it has to be:
// when it is empty or holds a blank, a tab, a line break or a quote. Backslashes stay as they
// are unless a quote follows them; there, and before the closing quote, each is doubled.
void AppendCommandWord(std::string& line, std::string_view word);

// The words joined by AppendCommandWord.
std::string CommandLineOf(std::span<char* const> words);

// Reads the next word at `*cursor` and advances it past the word (and the blanks
// before it). Returns false when only blanks are left.
//   blanks (space, tab) separate words outside double quotes;
//   a double quote starts or ends a quoted part; inside one, "" is a literal quote;
//   2n backslashes before a quote give n backslashes, and the quote acts;
//   2n+1 backslashes before a quote give n backslashes and a literal quote;
//   other backslashes are literal.
bool NextCommandWord(const char** cursor, std::string& word);

}  // namespace win32
