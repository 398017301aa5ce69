#include "command_line.h"

namespace ml {
namespace {
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
}  // namespace

bool next_command_word(const char** cursor, std::string& word) {
    const char* p = *cursor;
    while (is_blank(*p)) ++p;
    if (*p == '\0') {
        *cursor = p;
        return false;
    }
    word.clear();
    bool quoted = false;
    while (*p && (quoted || !is_blank(*p))) {
        if (*p == '\\') {
            std::size_t slashes = 0;
            while (*p == '\\') ++slashes, ++p;
            if (*p == '"') {
                word.append(slashes / 2, '\\');
                if (slashes % 2) {
                    word += '"';
                    ++p;
                }
            } else {
                word.append(slashes, '\\');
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

}  // namespace ml
