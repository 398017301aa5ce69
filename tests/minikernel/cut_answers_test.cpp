// A call that fails while its answer streams leaves nothing of it in a file,
// and on a pipe only whole parts that still read in the chosen form.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_run.h"
#include "terminal_run.h"

namespace veldrin::testing {
namespace {

const std::vector<std::string> calls = {"-e", "Table[1]", "-e", "Abandon[200000]", "-e", "Table[1]"};

std::vector<std::string> WithScriptedProgram(const char* format) {
    std::vector<std::string> arguments = {"--format", format};
    arguments.insert(arguments.end(), calls.begin(), calls.end());
    arguments.insert(arguments.end(), {"--", VELDRIN_SCRIPTED_PROGRAM});
    return arguments;
}

TEST(MinikernelCutAnswers, ARegularFileIsCutBackToWhereTheAnswerBegan) {
    const struct {
        const char* format;
        const char* table;
        const char* failed;
    } cases[] = {
        {"input", "{{\"name\", \"half\", \"note\"}, {\"row 1\", 0.5, \"say \\\"odd\\\", then go on\"}}\n", "$Failed\n"},
        {"json", "[[\"name\",\"half\",\"note\"],[\"row 1\",0.5,\"say \\\"odd\\\", then go on\"]]\n",
         "{\"expr\":\"$Failed\"}\n"},
        {"csv", "name,half,note\nrow 1,0.5,\"say \"\"odd\"\", then go on\"\n", ""},
    };
    for (const auto& c : cases) {
        TerminalRun run(MinikernelPath(), WithScriptedProgram(c.format), {false, false, false, 80, {}});
        EXPECT_EQ(run.Wait(), 3) << c.format << ": " << run.Error();
        EXPECT_EQ(run.Output(), std::string(c.table) + c.failed + c.table) << c.format;
        EXPECT_EQ(run.Error().find("cut short"), std::string::npos) << run.Error();
    }
}

TEST(MinikernelCutAnswers, OnAPipeEveryJsonLineIsValidAndTheCutOneHoldsWholeRows) {
    const ProgramRun run = RunProgram(MinikernelPath(), WithScriptedProgram("json"));
    EXPECT_EQ(run.exitCode, 3) << run.err;
    const std::vector<std::string> lines = LinesStartingWith(run.out, "");
    ASSERT_EQ(lines.size(), 4u) << run.out.substr(0, 300);
    std::vector<nlohmann::json> values;
    for (const std::string& line : lines) {
        values.push_back(nlohmann::json::parse(line, nullptr, false));
        ASSERT_FALSE(values.back().is_discarded()) << line.substr(line.size() > 200 ? line.size() - 200 : 0);
    }
    ASSERT_TRUE(values[1].is_array());
    EXPECT_GT(values[1].size(), 1000u);
    EXPECT_LT(values[1].size(), 200001u);
    for (const nlohmann::json& row : values[1]) {
        EXPECT_EQ(row.size(), 3u) << row.dump();
    }
    EXPECT_EQ(values[2], nlohmann::json({{"expr", "$Failed"}}));
    EXPECT_EQ(values[3], values[0]);
    EXPECT_NE(run.err.find("was cut short"), std::string::npos) << run.err;
}

TEST(MinikernelCutAnswers, OnAPipeTheInputFormLineEndsAfterAWholeRow) {
    const ProgramRun run = RunProgram(MinikernelPath(), WithScriptedProgram("input"));
    EXPECT_EQ(run.exitCode, 3) << run.err;
    const std::vector<std::string> lines = LinesStartingWith(run.out, "");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[1].ends_with("Missing[]}") || lines[1].ends_with("then go on\"}")) << lines[1].substr(0, 200);
    EXPECT_EQ(lines[2], "$Failed");
}

}  // namespace
}  // namespace veldrin::testing
