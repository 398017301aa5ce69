// Splitting a command line into words by the Windows C runtime's rules.
#pragma once

#include <cstddef>
#include <string>

namespace ml {

// Reads the next word at `*cursor` and advances it past the word (and the blanks
// before it). Returns false when only blanks are left.
//   blanks (space, tab) separate words outside double quotes;
//   a double quote starts or ends a quoted part; inside one, "" is a literal quote;
//   2n backslashes before a quote give n backslashes, and the quote acts;
//   2n+1 backslashes before a quote give n backslashes and a literal quote;
//   other backslashes are literal.
bool next_command_word(const char** cursor, std::string& word);

}  // namespace ml
