/*
 * Takes a command line apart one word per call, with the caller's cursor as the only state between
 * calls. Quotes are dropped as they switch blanks between separators and text, so a quoted part
 * may sit inside a word, and a pair of quotes alone gives an empty word.
 */
#include "windows_command_line.h"

namespace win32 {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

bool NextCommandWord(const char** cursor, std::string& word) {
    const char* p = *cursor;
    while (IsBlank(*p)) {
        ++p;
    }
    if (*p == '\0') {
        *cursor = p;
        return false;
    }
    // Cleared only once a word is found: at the end of the line the caller's text stays.
    word.clear();
    bool quoted = false;
    while (*p != '\0' && (quoted || !IsBlank(*p))) {
        if (*p == '\\') {
            size_t backslashes = 0;
            while (*p == '\\') {
                ++backslashes;
                ++p;
            }
            if (*p == '"') {
                word.append(backslashes / 2, '\\');
                // With an even count the quote is left for the next turn, which treats it as a
                // delimiter.
                if (backslashes % 2 != 0) {
                    word += '"';
                    ++p;
                }
            } else {
                word.append(backslashes, '\\');
            }
        } else if (*p == '"') {
            ++p;
            if (quoted && *p == '"') {
                word += '"';
                ++p;
            } else {
                quoted = !quoted;
            }
        } else {
            word += *p++;
        }
    }
    *cursor = p;
    return true;
}

}  // namespace win32
