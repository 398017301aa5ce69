// The Windows command-line rules: the writer quotes only where it must, and the
// splitter gives every word back as it went in (how it splits what people write:
// tests/mathlink/scan_string_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows_command_line.h"

namespace {

std::string CommandLineOfWords(std::vector<std::string> words) {
    std::vector<char*> pointers;
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    return win32::CommandLineOf(pointers);
}

std::vector<std::string> WordsOf(const std::string& line) {
    std::vector<std::string> words;
    const char* cursor = line.c_str();
    std::string word;
    while (win32::NextCommandWord(&cursor, word)) {
        words.push_back(word);
    }
    return words;
}

TEST(CommandLine, WordsAreQuotedOnlyWhereWindowsRulesNeedIt) {
    struct Case {
        std::vector<std::string> words;
        std::string line;
    };
    const std::vector<Case> cases{
        {{}, ""},
        {{"-linkname", "4711", "-linkmode", "connect"}, "-linkname 4711 -linkmode connect"},
        {{"two words"}, R"("two words")"},
        {{""}, R"("")"},
        {{"a", "", "b"}, R"(a "" b)"},
        {{R"(C:\dir\)"}, R"(C:\dir\)"},
        {{R"(C:\my dir\)"}, R"("C:\my dir\\")"},
        {{R"(say "hi")"}, R"("say \"hi\"")"},
        {{R"(a\"b)"}, R"("a\\\"b")"},
        {{"tab\there"}, "\"tab\there\""},
        {{R"(/tmp/a\b c/veldrin)"}, R"("/tmp/a\b c/veldrin")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandLineOfWords(c.words), c.line);
    }
}

TEST(CommandLine, EveryWordComesBackAsItWentIn) {
    const std::vector<std::vector<std::string>> cases{
        {"plain", "two words", "tab\there", "line\nbreak", "vertical\vtab"},
        {"", "a", "", ""},
        {R"(say "hi")", R"(")", R"("")", R"(" ")", R"(a"b"c)"},
        {R"(C:\dir\)", R"(C:\my dir\)", R"(\)", R"(\\)", R"(\\\)", R"( \)"},
        {R"(a\"b)", R"(a\\"b)", R"(\")", R"(\\")", R"(a\ "b)"},
        {R"(/tmp/a\b c/veldrin)", R"(\\server\share\a b\)", R"(Z:\data\cars.sas7bdat)"},
        {"caf\xc3\xa9", "\xe6\x97\xa5\xe6\x9c\xac \xe8\xaa\x9e", "\x81\\\"\xfe", "\xff"},
    };
    for (const std::vector<std::string>& words : cases) {
        const std::string line = CommandLineOfWords(words);
        EXPECT_EQ(WordsOf(line), words) << "line: " << line;
    }
}

}  // namespace
