// Paths and provider texts that try to make the program open something other
// than the named data set, or make the kernel evaluate something else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "call_session.h"
#include "corpus.h"
#include "file_contents.h"
#include "scratch_folder.h"

namespace veldrin::testing {
namespace {

namespace fs = std::filesystem;

struct Traced {
    veldrin::testing::ProgramRun run;
    std::vector<std::string> opened;  // files (not folders) opened inside the scratch folder
};

// The path of an open or openat line of strace, as strace prints it; else empty.
std::string OpenedPath(const std::string& line) {
    std::size_t at = line.find(" open(");
    if (at == std::string::npos) at = line.find(" openat(");
    if (at == std::string::npos) return {};
    const std::size_t start = line.find('"', at);
    if (start == std::string::npos) return {};
    std::string path;
    for (std::size_t i = start + 1; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) path += line[i++];
        path += line[i];
    }
    return path;
}

// True when the line is one message request whose detail is one string literal.
bool IsOneRequestWithOneString(const std::string& line) {
    const std::string begin = "<< EvaluatePacket[ToExpression[\"Message[Veldrin::unableToOpenSASDS]\\\"";
    const std::string end = "\\\"\"]]";
    if (line.rfind(begin, 0) != 0 || line.size() < begin.size() + end.size() ||
        line.compare(line.size() - end.size(), end.size(), end) != 0) {
        return false;
    }
    // Inside the outer string every quote is escaped, so the kernel reads one string.
    for (std::size_t i = begin.size(); i < line.size() - end.size(); ++i) {
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '"')
            return false;
    }
    return true;
}

bool StraceWorks() {
    static const bool works =
        fs::exists("/usr/bin/strace") &&
        veldrin::testing::RunProgram("/usr/bin/strace", {"-f", "-qq", "-e", "trace=openat", "/bin/true"}).exitCode == 0;
    return works;
}

class HostilePaths : public ::testing::Test {
  protected:
    void SetUp() override {
        if (CorpusDataSets().empty()) GTEST_SKIP() << "no corpus in " << CorpusFolder();
        good_ = ReadFileBytes(CorpusDataSets().front());
        fs::create_directory(dir_.path() / "sub");
        for (const char* decoy : {"a.sas7bdat", "b.sas7bdat", "sub/c.sas7bdat"}) dir_.Write(decoy, good_);
    }

    // One call of `literal` (a kernel string) in `program` under strace.
    Traced Call(const std::string& literal, const std::vector<std::string>& environment = {},
                const std::string& program = veldrin::testing::VeldrinPath()) {
        const std::string log = (dir_.path() / "strace.log").string();
        std::vector<std::string> arguments = environment;
        // The leak checker cannot run under ptrace.
        arguments.insert(arguments.end(), {"ASAN_OPTIONS=detect_leaks=0", "/usr/bin/strace", "-f", "-qq", "-e",
                                           "trace=open,openat", "-o", log, veldrin::testing::MinikernelPath(),
                                           "--trace", "-e", "Veldrin[" + literal + "]", "--", program});
        Traced traced;
        traced.run = veldrin::testing::RunProgram("/usr/bin/env", arguments);
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line)) {
            const std::string path = OpenedPath(line);
            if (path.rfind(dir_.path().string(), 0) == 0 && line.find("O_DIRECTORY") == std::string::npos &&
                path != log) {
                traced.opened.push_back(path.substr(dir_.path().string().size() + 1));
            }
        }
        fs::remove(log);
        return traced;
    }
    std::string Literal(const std::string& relative) { return KernelStringOf(WindowsPathOf(dir_.path() / relative)); }

    ScratchFolder dir_;
    std::vector<std::uint8_t> good_;
};

// A path as strace prints it: octal escapes for bytes outside printable ASCII.
std::string StraceForm(const std::string& path) {
    std::string printed;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        const bool digitFollows = i + 1 < path.size() && path[i + 1] >= '0' && path[i + 1] <= '7';
        if (c == '\\' || c == '"') {
            printed += '\\';
            printed += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            // strace writes as few octal digits as can be read back.
            std::string octal = std::to_string(c >> 6) + std::to_string((c >> 3) & 7) + std::to_string(c & 7);
            if (!digitFollows) octal.erase(0, std::min(octal.find_first_not_of('0'), std::size_t{2}));
            printed += '\\' + octal;
        } else {
            printed += static_cast<char>(c);
        }
    }
    return printed;
}

std::vector<std::string> Strace(const std::vector<std::string>& paths) {
    std::vector<std::string> printed;
    for (const std::string& path : paths) printed.push_back(StraceForm(path));
    return printed;
}

std::vector<std::string> VeldrinMessages(const std::string& err) {
    std::vector<std::string> messages;
    std::size_t at = 0;
    while ((at = err.find("Veldrin::", at)) != std::string::npos) {
        if (at == 0 || err[at - 1] == '\n') messages.push_back(err.substr(at, err.find(':', at + 9) - at));
        at += 9;
    }
    return messages;
}

TEST_F(HostilePaths, NoPathOpensAnythingButTheNamedDataSet) {
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
    dir_.Write(std::string("ctl\x01name.sas7bdat"), good_);
    dir_.Write(std::string(200, 'm') + ".sas7bdat", good_);
    struct Case {
        const char* name;
        std::string literal;
        std::string answer;  // "{" for a table, else the message tag
        std::vector<std::string> opened;
    } cases[] = {
        {"wildcard member", Literal("*.sas7bdat"), "Veldrin::unableToOpenSASDS", {}},
        {"single-character wildcard", Literal("?.sas7bdat"), "Veldrin::unableToOpenSASDS", {}},
        {"wildcard folder", Literal("s*/c.sas7bdat"), "Veldrin::fileDNE", {}},
        {"dot-dot inside the folder", Literal("sub/../a.sas7bdat"), "{", {"a.sas7bdat"}},
        {"dot-dot above the root", Literal("b.sas7bdat").insert(3, "\\\\..\\\\.."), "{", {"b.sas7bdat"}},
        {"newline before the extension", Literal("a\n.sas7bdat"), "Veldrin::fileDNE", {}},
        {"control character in the name", Literal("ctl\x01name.sas7bdat"), "{", {"ctl\x01name.sas7bdat"}},
        {"NUL-free name that ends in a space", Literal("a.sas7bdat "), "Veldrin::unrecognizedFileType", {}},
        {"a component of 300 bytes", Literal(std::string(300, 'x') + "/a.sas7bdat"), "Veldrin::fileDNE", {}},
        {"a member of 200 bytes",
         Literal(std::string(200, 'm') + ".sas7bdat"),
         "{",
         {std::string(200, 'm') + ".sas7bdat"}},
        {"quote and bracket in the name", Literal("a\"].sas7bdat"), "Veldrin::fileDNE", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Traced traced = Call(c.literal);
        EXPECT_EQ(traced.run.exitCode, c.answer == "{" ? 0 : 3) << traced.run.err;
        const auto messages = VeldrinMessages(traced.run.err);
        if (c.answer == "{") {
            EXPECT_EQ(traced.run.out.rfind("{{", 0), 0u) << traced.run.out.substr(0, 200) << traced.run.err;
            EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
        } else {
            EXPECT_EQ(traced.run.out, "$Failed\n");
            EXPECT_EQ(messages, std::vector<std::string>{c.answer}) << traced.run.err;
        }
        EXPECT_EQ(traced.opened, Strace(c.opened));
    }
}

TEST_F(HostilePaths, NamesInOtherCodePagesSplitAndOpenOnlyTheNamedFile) {
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
    // 表 in Shift-JIS is 0x95 0x5C: its trail byte is a backslash.
    const std::string hyou = "\x95\x5c";
    fs::create_directory(dir_.path() / hyou);
    dir_.Write(hyou + "/a.sas7bdat", good_);
    fs::create_directory(dir_.path() / "\x95");  // where a split inside 表 would lead
    dir_.Write("\x95/a.sas7bdat", good_);
    std::string sjisLiteral = KernelStringOf(WindowsPathOf(dir_.path().string()));
    sjisLiteral.pop_back();
    sjisLiteral += "\\\\" + hyou + "\\\\a.sas7bdat\"";  // 表's trail byte stays unescaped
    const Traced sjis = Call(sjisLiteral, {"LC_ALL=ja_JP.SJIS"});
    EXPECT_EQ(sjis.run.out.rfind("{{", 0), 0u) << sjis.run.out.substr(0, 200) << sjis.run.err;
    EXPECT_EQ(sjis.opened, Strace({hyou + "/a.sas7bdat"}));

    const std::string cafe = "caf\xc3\xa9.sas7bdat";  // UTF-8 bytes on the host
    dir_.Write(cafe, good_);
    for (const char* locale : {"LC_ALL=C.UTF-8", "LC_ALL=C"}) {
        SCOPED_TRACE(locale);
        const Traced traced = Call(Literal(cafe), {locale});
        EXPECT_EQ(traced.run.out.rfind("{{", 0), 0u) << traced.run.out.substr(0, 200) << traced.run.err;
        EXPECT_EQ(traced.opened, Strace({cafe}));
    }
    // 日 cannot be written in code page 1252: its default character '?' must
    // not become a wildcard that finds a.sas7bdat.
    const Traced unmappable = Call(Literal("\xe6\x97\xa5.sas7bdat"), {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(unmappable.run.out, "$Failed\n");
    EXPECT_TRUE(unmappable.opened.empty()) << ::testing::PrintToString(unmappable.opened);
}

TEST_F(HostilePaths, ProviderDescriptionsReachTheKernelOnlyAsTheAppendedString) {
    for (const char* table : {"escape", "broken"}) {
        SCOPED_TRACE(table);
        dir_.Write(std::string(table) + ".sas7bdat", good_);
        const std::string literal = Literal(std::string(table) + ".sas7bdat");
        const auto run = veldrin::testing::RunProgram(
            veldrin::testing::MinikernelPath(),
            {"--trace", "-e", "Veldrin[" + literal + "]", "-e", "\"next\"", "--", FixturesPath()});
        EXPECT_EQ(run.exitCode, 3) << run.err;
        EXPECT_EQ(run.out, "$Failed\n\"next\"\n");
        EXPECT_EQ(VeldrinMessages(run.err), std::vector<std::string>{"Veldrin::unableToOpenSASDS"}) << run.err;
        // The request is one ToExpression of one string.
        std::size_t requests = 0;
        std::istringstream lines(run.err);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("<< EvaluatePacket", 0) != 0) continue;
            ++requests;
            EXPECT_TRUE(IsOneRequestWithOneString(line)) << line;
        }
        EXPECT_EQ(requests, 1u);
    }
}

}  // namespace
}  // namespace veldrin::testing
