// The minikernel end to end, with a scripted program and with veldrin.
#include <gtest/gtest.h>

#include "program_run.h"

namespace veldrin::testing {
namespace {

ProgramRun RunWithScriptedProgram(std::vector<std::string> arguments, const std::string& input = "") {
    arguments.push_back("--");
    arguments.push_back(VELDRIN_SCRIPTED_PROGRAM);
    return RunProgram(MinikernelPath(), arguments, input);
}

TEST(MinikernelAnswers, PrintsATableInEachFormat) {
    const struct {
        const char* format;
        const char* out;
    } cases[] = {
        {"input",
         "{{\"name\", \"half\", \"note\"}, {\"row 1\", 0.5, \"say \\\"odd\\\", then go on\"}, "
         "{\"row 2\", 1., Missing[]}}\n"},
        {"json", "[[\"name\",\"half\",\"note\"],[\"row 1\",0.5,\"say \\\"odd\\\", then go on\"],[\"row 2\",1,null]]\n"},
        {"csv", "name,half,note\nrow 1,0.5,\"say \"\"odd\"\", then go on\"\nrow 2,1,\n"},
        {"none", ""},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunWithScriptedProgram({"--format", c.format, "-e", "Table[2]"});
        EXPECT_EQ(run.exitCode, 0) << c.format << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << c.format;
        EXPECT_EQ(run.err, "") << c.format;
    }
}

TEST(MinikernelAnswers, DropsAnAbandonedAnswerAndPrintsTheFailureThatFollows) {
    for (const char* rows : {"4", "200000"}) {
        const ProgramRun run =
            RunWithScriptedProgram({"--format", "csv", "-e", std::string("Abandon[") + rows + "]", "-e", "Table[1]"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "Veldrin::unableToOpenSASDS: Unable to open SAS data set.\n");
        // What was already out ends on a line of its own before the answers that follow.
        EXPECT_TRUE(run.out.ends_with("\n$Failed\nname,half,note\nrow 1,0.5,\"say \"\"odd\"\", then go on\"\n") ||
                    run.out == "$Failed\nname,half,note\nrow 1,0.5,\"say \"\"odd\"\", then go on\"\n")
            << run.out.substr(run.out.size() > 300 ? run.out.size() - 300 : 0);
    }
    const ProgramRun small = RunWithScriptedProgram({"-e", "Abandon[4]"});
    EXPECT_EQ(small.out, "$Failed\n");
}

TEST(MinikernelAnswers, AnAnswerThatClaimsFarMoreThanItHoldsCostsOnlyWhatArrives) {
    // The value of x is built whole; the claim of 400 million rows must not be believed ahead.
    const ProgramRun run = RunWithScriptedProgram({"-e", "x = Abandon[400000000]", "-e", "x", "-e", "Table[1]"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "Veldrin::unableToOpenSASDS: Unable to open SAS data set.\n");
    EXPECT_EQ(
        run.out,
        "$Failed\n$Failed\n{{\"name\", \"half\", \"note\"}, {\"row 1\", 0.5, \"say \\\"odd\\\", then go on\"}}\n");
}

TEST(MinikernelAnswers, ARequestNestedTooDeepEndsTheSessionWithAReason) {
    const ProgramRun run = RunWithScriptedProgram({"-e", "Request[50000]", "-e", "Table[0]"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("while reading its request"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST(MinikernelAnswers, TraceShowsThePacketsAndTheFailureDetail) {
    const ProgramRun run = RunWithScriptedProgram({"--trace", "-e", "Abandon[2]"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find(">> CallPacket[1, {2}]\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("(abandoned by the program)\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("<< EvaluatePacket[ToExpression[\"Message[Veldrin::unableToOpenSASDS]\\\"table "
                           "\\\\\\\"t\\\\\\\" is gone\\\"\"]]\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(">> ReturnPacket[Times[Null, \"table \\\"t\\\" is gone\"]]\n"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("<< ReturnPacket[$Failed]\n"), std::string::npos) << run.err;
}

TEST(MinikernelInput, EvaluatesStandardInputLineByLine) {
    const ProgramRun run = RunWithScriptedProgram({}, "Table[0]\n\nx = 2; x 3.5\nTable[x]; f[1]\nTable[\"no\"]\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "{{\"name\", \"half\", \"note\"}}\n7.\nf[1]\nTable[\"no\"]\n");
}

TEST(MinikernelInput, ReportsInputThatDoesNotReadAndGoesOn) {
    const ProgramRun run = RunWithScriptedProgram({"-e", "f[1", "-e", "ToExpression[\"{\"]", "-e", "1 2"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "$Failed\n2\n");
    EXPECT_EQ(run.err,
              "Syntax::sntx: expected ']' but found the end of the input at character 4.\n"
              "ToExpression::sntx: Invalid syntax in \"{\": \"expected an expression but found the end of the "
              "input at character 2\".\n");
}

TEST(MinikernelCommandLine, RefusesUsageErrorsWithStatusTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"-e"},
        {"--format", "xml", "--", "x"},
        {"-m", "stop", "--", "x"},
        {"-p", "CallPacket[", "--", "x"},
        {"-p", "CallPacket[0, {f[1][2]}]", "--", "x"},
        {"-p", "CallPacket[4294967296, {}]", "--", "x"},
        {"--bogus", "--", "x"},
        {"-e", "1", "--"},
    };
    for (const auto& arguments : cases) {
        const ProgramRun run = RunProgram(MinikernelPath(), arguments);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find("usage: minikernel"), std::string::npos) << run.err;
    }
}

TEST(MinikernelCommandLine, AProgramThatCannotStartGivesStatusOne) {
    const ProgramRun run = RunProgram(MinikernelPath(), {"-e", "1", "--", "/nonexistent/program"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("/nonexistent/program"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST(MinikernelWithVeldrin, PrintsTheUsageText) {
    const ProgramRun run = RunWithVeldrin({"-e", "Veldrin::usage"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "\"Veldrin[s] uses SAS Integration Technologies to open the SAS data set given by the path s.\"\n");
}

}  // namespace
}  // namespace veldrin::testing
