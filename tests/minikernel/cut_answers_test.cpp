// A call that fails while its answer streams leaves nothing of it in a file,
// and on a pipe only whole parts that still read in the chosen form.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "child_process.h"
#include "file_contents.h"
#include "program_run.h"
#include "scratch_folder.h"
#include "terminal_run.h"

namespace veldrin::testing {
namespace {

const std::vector<std::string> kCalls = {"-e", "Table[1]", "-e", "Abandon[200000]", "-e", "Table[1]"};

std::vector<std::string> WithScriptedProgram(const char* format) {
    std::vector<std::string> arguments = {"--format", format};
    arguments.insert(arguments.end(), kCalls.begin(), kCalls.end());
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

// Two sessions append JSON lines to one file; the first gives up its answer
// only after the second has appended a whole answer in the middle of it.
TEST(MinikernelCutAnswers, AFileOpenedForAppendingKeepsWhatOthersAppendedMeanwhile) {
    const ScratchFolder folder;
    const std::string file = (folder.path() / "answers.jsonl").string();
    const std::string cue = (folder.path() / "cue").string();
    const std::string errFile = (folder.path() / "err").string();
    const std::string appending = "exec \"$0\" \"$@\" >>'" + file + "'";
    const auto jsonTable = [](const char* call) {
        return RunProgram(MinikernelPath(), {"--format", "json", "-e", call, "--", VELDRIN_SCRIPTED_PROGRAM}).out;
    };
    // The failing session gets as far as the 100000 rows of this, less its closing "]\n".
    const std::size_t failingPrints = jsonTable("Table[100000]").size() - 2;
    const std::string other = jsonTable("Table[20000]");
    ChildProcess failing({"/bin/sh", "-c", appending, MinikernelPath(), "--format", "json", "-e",
                          "AbandonOnCue[200000]", "--", VELDRIN_SCRIPTED_PROGRAM},
                         {"VELDRIN_SCRIPTED_CUE=" + cue}, "/dev/null", errFile);
    // Its rows are all out but what its 256 KiB buffer holds back: it waits for the cue.
    ASSERT_TRUE(WaitUntil(60, [&] {
        std::error_code error;
        return std::filesystem::file_size(file, error) + 256 * 1024 > failingPrints && !error;
    }));
    ASSERT_EQ(RunProgram("/bin/sh", {"-c", appending, MinikernelPath(), "--format", "json", "-e", "Table[20000]", "--",
                                     VELDRIN_SCRIPTED_PROGRAM})
                  .exitCode,
              0);
    std::ofstream{cue};
    EXPECT_EQ(failing.Wait(60), 3);

    std::string text = ReadFileText(file);
    const std::size_t otherAt = text.find(other);
    ASSERT_NE(otherAt, std::string::npos) << text.size() << " bytes";
    // Without the other's answer, the failing session's lines read as they do on a pipe.
    text.erase(otherAt, other.size());
    const std::vector<std::string> lines = LinesStartingWith(text, "");
    ASSERT_EQ(lines.size(), 2u);
    const nlohmann::json cut = nlohmann::json::parse(lines[0], nullptr, false);
    ASSERT_TRUE(cut.is_array()) << lines[0].substr(lines[0].size() > 200 ? lines[0].size() - 200 : 0);
    EXPECT_GT(cut.size(), 1000u);
    EXPECT_EQ(lines[1], "{\"expr\":\"$Failed\"}");
    const std::string said = ReadFileText(errFile);
    EXPECT_NE(said.find("the answer to AbandonOnCue[200000] was cut short"), std::string::npos) << said;
}

}  // namespace
}  // namespace veldrin::testing
