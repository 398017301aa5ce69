// The value rules and the failures that real data sets never show, through
// the fixture build, whose tables stand in for data sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "kernel_calls.h"
#include "scratch_folder.h"

namespace veldrin::testing {
namespace {

namespace fs = std::filesystem;

class FixtureTables : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* table : {"values", "shortcount", "longcount", "unknowncount", "norows", "nocolumns", "wide",
                                  "listheadfails", "broken", "escape", "toolong"}) {
            std::ofstream(scratch_.path() / (std::string(table) + ".sas7bdat"));
        }
        fs::create_directory(scratch_.path() / "a;b");
        std::ofstream(scratch_.path() / "a;b" / "datasource.sas7bdat");
        fs::create_directory(scratch_.path() / "refuse");
        std::ofstream(scratch_.path() / "refuse" / "values.sas7bdat");
        settings_.program = FixturesPath();
        settings_.folder = scratch_.path();
    }

    std::string Call(const std::string& name) const {
        return VeldrinCallOf(WindowsPathOf(scratch_.path()) + "\\" + name + ".sas7bdat");
    }

    ScratchFolder scratch_;
    SessionSettings settings_;
};

TEST_F(FixtureTables, ValuesFollowTheColumnTypes) {
    const ProgramRun run = RunCalls(
        settings_, {Call("values"), Call("shortcount"), Call("norows"), Call("nocolumns"), Call("a;b\\datasource")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string dataSource = WindowsPathOf(scratch_.path()) + "\\a;b";
    std::string escapedDataSource;
    for (const char c : dataSource) {
        escapedDataSource += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    const std::vector<std::string> expected = {
        // Integers arrive as reals; nulls, empty texts, VT_EMPTY, a text that
        // begins with NUL and every unread type are Missing[]; blanks stay;
        // a non-text value in a text column is converted to text.
        R"({{"I", "D", "C", "W", "V", "T"}, )"
        R"({7., 1.5, "abc", "wide", Missing[], Missing[]}, )"
        R"({Missing[], Missing[], Missing[], "  ", Missing[], Missing[]}, )"
        R"({-3., -0.25, Missing[], "2.5", Missing[], Missing[]}, )"
        R"({2147483647., 1.*^300, Missing[], "a\"b\\c", Missing[], Missing[]}})",
        // A record count smaller than the rows answers only that many.
        R"({{"N", "M"}, {1., 10.}, {2., 20.}})",
        "{}",
        "{}",
        // The whole directory reaches the provider as the one Data Source.
        "{{\"DataSource\"}, {\"" + escapedDataSource + "\"}}",
    };
    EXPECT_EQ(ResultLines(run.out), expected);
    EXPECT_EQ(run.err.find("outlived the call"), std::string::npos) << run.err;
}

TEST_F(FixtureTables, CountsThatCannotBeSentFailCleanly) {
    const ProgramRun run = RunCalls(settings_, {Call("longcount"), Call("unknowncount"), Call("shortcount")});
    ASSERT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(ResultLines(run.out),
              (std::vector<std::string>{"$Failed", "$Failed", R"({{"N", "M"}, {1., 10.}, {2., 20.}})"}));
    EXPECT_EQ(LinesStartingWith(run.err, "Veldrin::"),
              std::vector<std::string>(2, "Veldrin::unableToOpenSASDS: Unable to open SAS data set."));
}

TEST_F(FixtureTables, ProviderFailuresGiveTheirCodes) {
    settings_.options = {"--trace"};
    const ProgramRun run = RunCalls(settings_, {Call("refuse\\values"), Call("broken"), Call("escape")});
    ASSERT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(ResultLines(run.out), std::vector<std::string>(3, "$Failed"));
    EXPECT_EQ(LinesStartingWith(run.err, "Veldrin::"),
              (std::vector<std::string>{"Veldrin::unableToConnect: Unable to connect to SAS Integration Technologies.",
                                        "Veldrin::unableToOpenSASDS: Unable to open SAS data set.",
                                        "Veldrin::unableToOpenSASDS: Unable to open SAS data set."}));
    // The connection failure carries no detail; the reading failures carry the
    // provider's description as one string, whatever it holds, and nothing of
    // the answer begun before them is answered.
    EXPECT_EQ(
        LinesStartingWith(run.err, "<< EvaluatePacket"),
        (std::vector<std::string>{
            R"(<< EvaluatePacket[ToExpression["Message[Veldrin::unableToConnect]"]])",
            R"(<< EvaluatePacket[ToExpression["Message[Veldrin::unableToOpenSASDS]\"page 3 of broken.sas7bdat: bad \\\"quote\\\", back\\\\slash, [brackets]\""]])",
            R"(<< EvaluatePacket[ToExpression["Message[Veldrin::unableToOpenSASDS]\"\\\"]; Print[\\\"escaped\\\"]; Message[Veldrin::fileDNE]; \\\"\\\\\""]])"}));
    EXPECT_EQ(LinesStartingWith(run.err, "<< ReturnPacket"), std::vector<std::string>(3, "<< ReturnPacket[$Failed]"));
    EXPECT_EQ(
        LinesStartingWith(run.err, ">> ReturnPacket"),
        (std::vector<std::string>{
            ">> ReturnPacket[Null]",
            R"(>> ReturnPacket[Times[Null, "page 3 of broken.sas7bdat: bad \"quote\", back\\slash, [brackets]"]])",
            R"(>> ReturnPacket[Times[Null, "\"]; Print[\"escaped\"]; Message[Veldrin::fileDNE]; \"\\"]])"}));
}

TEST_F(FixtureTables, AFailedListHeadGivesUnableToImport) {
    struct Outcome {
        std::vector<std::string> results;
        std::vector<std::string> messages;
        bool operator==(const Outcome&) const = default;
    };
    const Outcome failed{{"$Failed"}, {"Veldrin::unableToImportSASDS: Unable to import SAS data set."}};
    const Outcome answered{{R"({{"N", "M"}, {1., 10.}, {2., 20.}, {3., 30.}})"}, {}};
    // The table's list heads: the answer's, the names', one per row; past them nothing fails.
    const struct {
        int failingHead;
        std::vector<Outcome> accepted;
    } cases[] = {
        {1, {failed}}, {2, {failed}}, {3, {failed}}, {5, {failed}}, {6, {answered}},
    };
    for (const auto& c : cases) {
        settings_.environment = {"VELDRIN_FIXTURE_FAIL_LIST_HEAD=" + std::to_string(c.failingHead)};
        const ProgramRun run = RunCalls(settings_, {Call("listheadfails")});
        const Outcome outcome{ResultLines(run.out), LinesStartingWith(run.err, "Veldrin::")};
        EXPECT_NE(std::find(c.accepted.begin(), c.accepted.end(), outcome), c.accepted.end())
            << "list head " << c.failingHead << " failing:\n"
            << run.out << run.err;
        EXPECT_EQ(run.exitCode, outcome == answered ? 0 : 3) << run.err;
        EXPECT_EQ(run.err.find("outlived the call"), std::string::npos) << run.err;
    }
}

TEST_F(FixtureTables, AValueTheLinkRefusesEndsTheCallNotTheSession) {
    // Rows are already on their way when the value comes: they are abandoned (what
    // the kernel shows of them is its own affair), and $Failed is the call's answer.
    const ProgramRun run = RunCalls(settings_, {Call("toolong"), Call("shortcount")});
    ASSERT_EQ(run.exitCode, 3) << run.err;
    const std::vector<std::string> results = ResultLines(run.out);
    ASSERT_GE(results.size(), 2u) << run.out.substr(0, 200);
    EXPECT_EQ(std::vector<std::string>(results.end() - 2, results.end()),
              (std::vector<std::string>{"$Failed", R"({{"N", "M"}, {1., 10.}, {2., 20.}})"}));
    EXPECT_EQ(LinesStartingWith(run.err, "Veldrin::"),
              std::vector<std::string>{"Veldrin::unableToImportSASDS: Unable to import SAS data set."});
    EXPECT_EQ(run.err.find("outlived the call"), std::string::npos) << run.err;
}

TEST_F(FixtureTables, MoreThan32767ColumnsAreAllDelivered) {
    settings_.options = {"--format", "json"};
    const ProgramRun run = RunCalls(settings_, {Call("wide")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json answer = nlohmann::json::parse(run.out);
    ASSERT_EQ(answer.size(), 2u);
    ASSERT_EQ(answer[0].size(), 40000u);
    EXPECT_EQ(answer[0][39999], "C39999");
    EXPECT_EQ(answer[1][32768], 32768.0);
    EXPECT_EQ(answer[1][39999], 39999.0);
}

TEST_F(FixtureTables, ALongSessionLeavesNothingOfAnyCall) {
    std::vector<std::string> calls;
    for (int i = 0; i < 60; ++i) {
        for (const char* table : {"values", "broken", "norows", "longcount", "refuse\\values", "nothere"}) {
            calls.push_back(Call(table));
        }
    }
    settings_.options = {"--format", "none"};
    const ProgramRun run = RunCalls(settings_, calls);
    ASSERT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(LinesStartingWith(run.err, "Veldrin::").size(), 60u * 4);
    EXPECT_EQ(run.err.find("outlived the call"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace veldrin::testing
