// MLScanString: Windows command-line rules, and never past the caller's array or buffer.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "mathlink.h"

namespace {

struct Scan {
    std::vector<std::string> words;
    int result;
    std::string rest;
};

Scan scan(const std::string& line, std::size_t slots, std::size_t buffer_size = 512) {
    std::vector<char*> argv(slots + 1, nullptr);
    std::vector<char> buffer(buffer_size + 1, '#');  // one guard byte
    std::string text = line;
    char** end = argv.data() + slots;
    char* cursor = text.data();
    char* out = buffer.data();
    Scan s;
    s.result = MLScanString(argv.data(), &end, &cursor, &out);
    for (char** p = argv.data(); p != end; ++p) s.words.emplace_back(*p);
    s.rest = cursor;
    EXPECT_EQ(argv[slots], nullptr) << "wrote past the array";
    EXPECT_EQ(buffer[buffer_size], '#') << "wrote past the buffer";
    return s;
}

TEST(ScanString, SplitsLikeTheWindowsRuntime) {
    struct Case {
        std::string line;
        std::vector<std::string> words;
    } cases[] = {
        {"-linkmode connect  -linkname\t5000", {"-linkmode", "connect", "-linkname", "5000"}},
        {"  \"C:\\Program Files\\x.exe\" a", {"C:\\Program Files\\x.exe", "a"}},
        {"a\\\\b \\\\\\\"c", {"a\\\\b", "\\\"c"}},
        {"\"a\\\\\" b", {"a\\", "b"}},
        {"\"\" x", {"", "x"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"ab\"c d\"e", {"abc de"}},
        {"   ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Scan s = scan(c.line, 32);
        EXPECT_EQ(s.words, c.words);
        EXPECT_EQ(s.result, 1);
    }
}

TEST(ScanString, StopsWhenArrayOrBufferIsFullAndKeepsWholeWords) {
    Scan full_array = scan("a b c d", 2);
    EXPECT_EQ(full_array.words, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(full_array.result, 0);
    EXPECT_EQ(full_array.rest, " c d");

    std::string long_line;
    for (int i = 0; i < 60; ++i) long_line += "word" + std::to_string(i % 10) + "xxxx ";
    Scan full_buffer = scan(long_line, 100, 512);
    EXPECT_EQ(full_buffer.result, 0);
    EXPECT_EQ(full_buffer.words.size(), 512u / 10);  // each word takes 9 bytes and its NUL
    for (const auto& w : full_buffer.words) EXPECT_EQ(w.size(), 9u);
}

}  // namespace
