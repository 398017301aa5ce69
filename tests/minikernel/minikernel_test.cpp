// The minikernel end to end, with a scripted program and with veldrin.
#include <gtest/gtest.h>

#include <filesystem>

#include "kernel_calls.h"
#include "program_run.h"
#include "scratch_folder.h"

namespace veldrin::testing {
namespace {

// Puts the scripted program behind "--", where the minikernel expects the command to launch. Tests
// that need a wrong or missing command call RunProgram themselves.
ProgramRun RunWithScriptedProgram(std::vector<std::string> arguments, const std::string& input = "") {
    arguments.push_back("--");
    arguments.push_back(VELDRIN_SCRIPTED_PROGRAM);
    return RunProgram(MinikernelPath(), arguments, input);
}

// The same two rows show where the formats differ. Missing[] becomes null in JSON and an empty
// field in CSV, the real 1. loses its point in both, and "none" makes the call but prints nothing.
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
    // The CSV answer to Table[1], which follows the abandoned call in both runs. It shows that the
    // session goes on and that the next answer starts on a line of its own.
    const std::string table = "name,half,note\nrow 1,0.5,\"say \"\"odd\"\", then go on\"\n";
    // Still in the buffer: taken back whole, and CSV has no line for $Failed.
    const ProgramRun small = RunWithScriptedProgram({"--format", "csv", "-e", "Abandon[4]", "-e", "Table[1]"});
    // The later call succeeds, yet the status still tells of the failed one.
    EXPECT_EQ(small.exitCode, 3) << small.err;
    EXPECT_EQ(small.out, table);
    EXPECT_EQ(small.err, "Veldrin::unableToOpenSASDS: Unable to open SAS data set.\n  table \"t\" is gone\n");
    EXPECT_EQ(RunWithScriptedProgram({"-e", "Abandon[4]"}).out, "$Failed\n");

    // Already out on a pipe: whole rows stay, their line ended, and standard error says so.
    const ProgramRun large = RunWithScriptedProgram({"--format", "csv", "-e", "Abandon[200000]", "-e", "Table[1]"});
    EXPECT_EQ(large.exitCode, 3) << large.err;
    // The line end in front of the table belongs to the cut answer; without it the next header
    // would run on from the last kept row.
    ASSERT_TRUE(large.out.ends_with("\n" + table))
        << large.out.substr(large.out.size() > 300 ? large.out.size() - 300 : 0);
    // An empty prefix takes each line, so this holds what is left of the cut answer: the header at
    // index 0, then row i at index i.
    const std::vector<std::string> lines = LinesStartingWith(large.out.substr(0, large.out.size() - table.size()), "");
    // Makes sure that a good part of the answer was really out, as the loop below would pass on an
    // empty list.
    ASSERT_GT(lines.size(), 1000u);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string row = "row " + std::to_string(i) + ",";
        ASSERT_EQ(lines[i].rfind(row, 0), 0u) << "line " << i << ": " << lines[i];
        // Odd rows end with a quoted note and even rows with an empty field, as in row 1,0.5,"say
        // ""odd"", then go on" and row 2,1, so the last character tells whether the row is whole.
        ASSERT_EQ(lines[i].back(), i % 2 == 0 ? ',' : '"') << "line " << i << " was cut: " << lines[i];
    }
    // The header is not counted as a row. The loop then groups the digits from the right as the
    // message does: 1234567 becomes 1234,567 and then 1,234,567. Going leftwards keeps the
    // remaining positions valid after each insertion.
    std::string kept = std::to_string(lines.size() - 1);
    for (std::size_t at = kept.size(); at > 3; at -= 3) {
        kept.insert(at - 3, ",");
    }
    // How many rows got out varies with the run, so the count is taken from the output itself and
    // the byte position is left open.
    EXPECT_NE(large.err.find("minikernel: the answer to Abandon[200000] was cut short; standard output keeps " + kept +
                             " of its 200,000 rows, up to byte "),
              std::string::npos)
        << large.err;
}

// A failed call gives 3 wherever it stands among the inputs. Input that cannot be read gives 1,
// and this outweighs a failed call, as the last case has both.
TEST(MinikernelAnswers, TheExitStatusSaysWhetherEveryCallAnswered) {
    const struct {
        std::vector<std::string> inputs;
        int status;
    } cases[] = {
        {{"Table[1]", "Table[2]"}, 0},
        {{"Table[1]", "Abandon[2]", "Table[1]"}, 3},
        {{"ToExpression[\"{\"]"}, 0},  // the kernel's own $Failed is no failed call
        {{"Abandon[2]", "f[1"}, 1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments;
        for (const std::string& input : c.inputs) {
            arguments.insert(arguments.end(), {"-e", input});
        }
        EXPECT_EQ(RunWithScriptedProgram(arguments).exitCode, c.status) << c.inputs.back();
    }
    // A packet sent as it stands counts like a call. This one is what Abandon[2] sends, as the
    // trace test shows.
    EXPECT_EQ(RunWithScriptedProgram({"-p", "CallPacket[1, {2}]"}).exitCode, 3);
}

TEST(MinikernelAnswers, AnAnswerThatClaimsFarMoreThanItHoldsCostsOnlyWhatArrives) {
    // The value of x is built whole; the claim of 400 million rows must not be believed ahead.
    const ProgramRun run = RunWithScriptedProgram({"-e", "x = Abandon[400000000]", "-e", "x", "-e", "Table[1]"});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    // One message for three inputs: x holds the $Failed of the first call, and printing it does
    // not call the program again.
    EXPECT_EQ(run.err, "Veldrin::unableToOpenSASDS: Unable to open SAS data set.\n  table \"t\" is gone\n");
    EXPECT_EQ(
        run.out,
        "$Failed\n$Failed\n{{\"name\", \"half\", \"note\"}, {\"row 1\", 0.5, \"say \\\"odd\\\", then go on\"}}\n");
}

// The failure is in reading the program's request, so it ends the session with status 1. Table[0]
// is no longer evaluated, and standard output stays empty.
TEST(MinikernelAnswers, ARequestNestedTooDeepEndsTheSessionWithAReason) {
    const ProgramRun run = RunWithScriptedProgram({"-e", "Request[50000]", "-e", "Table[0]"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("while reading its request"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

// Lines with >> go to the program and lines with << come from it. After the abandoned answer the
// program asks for its message to be evaluated and then returns $Failed. The checks look for each
// line on its own and do not fix their order.
TEST(MinikernelAnswers, TraceShowsThePacketsAndTheFailureDetail) {
    const ProgramRun run = RunWithScriptedProgram({"--trace", "-e", "Abandon[2]"});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_NE(run.err.find(">> CallPacket[1, {2}]\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("(abandoned by the program)\n"), std::string::npos) << run.err;
    // The quotes of "t" are escaped twice, once for the detail string and once more for the
    // ToExpression argument that contains it.
    EXPECT_NE(run.err.find("<< EvaluatePacket[ToExpression[\"Message[Veldrin::unableToOpenSASDS]\\\"table "
                           "\\\\\\\"t\\\\\\\" is gone\\\"\"]]\n"),
              std::string::npos)
        << run.err;
    // The detail stands right after Message[...] in the evaluated text, which makes the two a
    // product. Message gives Null, so the reply is Times[Null, detail].
    EXPECT_NE(run.err.find(">> ReturnPacket[Times[Null, \"table \\\"t\\\" is gone\"]]\n"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("<< ReturnPacket[$Failed]\n"), std::string::npos) << run.err;
}

// The blank line is skipped, x keeps its value from line to line (2 * 3.5 gives 7.), and a
// semicolon hides the result of Table[x]. Table["no"] does not fit the function's argument, so it
// stays unevaluated and is no failure.
TEST(MinikernelInput, EvaluatesStandardInputLineByLine) {
    const ProgramRun run = RunWithScriptedProgram({}, "Table[0]\n\nx = 2; x 3.5\nTable[x]; f[1]\nTable[\"no\"]\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "{{\"name\", \"half\", \"note\"}}\n7.\nf[1]\nTable[\"no\"]\n");
}

// The carriage returns of the line ends must not disturb the reading either.
TEST(MinikernelInput, SkipsTheByteOrderMarkThatStartsACallsFile) {
    const ProgramRun run = RunWithScriptedProgram({}, "\xEF\xBB\xBFTable[0]\r\nTable[0]\r\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "{{\"name\", \"half\", \"note\"}}\n{{\"name\", \"half\", \"note\"}}\n");
}

TEST(MinikernelInput, QuitAndExitEndTheSession) {
    for (const char* quit : {"Quit[]", "Quit", "Exit[]", "Exit"}) {
        const ProgramRun typed = RunWithScriptedProgram({}, std::string("Table[0]\n") + quit + "\nTable[1]\n");
        EXPECT_EQ(typed.exitCode, 0) << quit << ": " << typed.err;
        EXPECT_EQ(typed.out, "{{\"name\", \"half\", \"note\"}}\n") << quit;
        // Had Abandon[2] still been evaluated, the status would be 3 and $Failed would be printed;
        // 0 and no output show that the session ended at the quit.
        const ProgramRun given = RunWithScriptedProgram({"-e", quit, "-e", "Abandon[2]"});
        EXPECT_EQ(given.exitCode, 0) << quit << ": " << given.err;
        EXPECT_EQ(given.out, "") << quit;
    }
    // Quit[1] is no quit here, and prints as it stands.
    EXPECT_EQ(RunWithScriptedProgram({"-e", "Quit[1]"}).out, "Quit[1]\n");
}

// Characters are counted from 1, and Table[ takes 6, so the control character is number 7.
TEST(MinikernelInput, ASyntaxErrorShowsControlCharactersReadably) {
    const struct {
        const char* input;
        const char* shown;
    } cases[] = {
        {"Table[\x1b[A]", "unexpected character '\\[RawEscape]' at character 7"},
        {"Table[\x07]", "unexpected character '\\.07' at character 7"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunWithScriptedProgram({"-e", c.input});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.shown), std::string::npos) << run.err;
        // The raw bytes must not come through at all, since a terminal would act on them.
        EXPECT_EQ(run.err.find_first_of("\x1b\x07"), std::string::npos) << run.err;
    }
}

// The first input is never evaluated and sets status 1, but the two after it still run.
// ToExpression gives $Failed with a message, and 1 2 is a product. The end of the input counts as
// a character position: f[1 has 3 characters, so the error is at 4.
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
    // Besides missing and unknown values, the cases cover a packet that does not parse, an
    // argument whose head is itself a call, a function number of 2^32, which is one more than 32
    // bits hold, a "--" without a program, and a value attached to --trace, which takes none.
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
        {"--format=xml", "--", "x"},
        {"--trace=yes", "--", "x"},
    };
    for (const auto& arguments : cases) {
        const ProgramRun run = RunProgram(MinikernelPath(), arguments);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find("usage: minikernel"), std::string::npos) << run.err;
    }
}

TEST(MinikernelCommandLine, TakesTheFormatAttachedOrApart) {
    const ProgramRun attached = RunWithScriptedProgram({"--format=csv", "-e", "Table[1]"});
    EXPECT_EQ(attached.exitCode, 0) << attached.err;
    // Comparing with the form written apart shows that both are read alike; the next check shows
    // that the format is CSV and not the default in both runs.
    EXPECT_EQ(attached.out, RunWithScriptedProgram({"--format", "csv", "-e", "Table[1]"}).out);
    EXPECT_EQ(attached.out.rfind("name,half,note\n", 0), 0u) << attached.out;
}

// The word after -e is taken as its value even if it looks like an option.
TEST(MinikernelCommandLine, TakesAnExpressionThatBeginsWithAMinusAsTheValueOfE) {
    const ProgramRun run = RunWithScriptedProgram({"-e", "-x", "-e", "-2"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Times[-1, x]\n-2\n");
}

TEST(MinikernelCommandLine, HelpGivesExamplesAndTheExitStatuses) {
    const ProgramRun run = RunProgram(MinikernelPath(), {"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // The parts are searched on standard output, where help belongs, and not on standard error,
    // where usage errors go.
    for (const char* part : {"--format=csv -e 'Veldrin[\"Z:\\\\data\\\\cars.sas7bdat\"]' -- build/veldrin",
                             "  1  the program could not start", "  2  wrong usage",
                             "  3  every input was evaluated, but at least one call answered $Failed"}) {
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
    }
}

TEST(MinikernelCommandLine, AProgramThatCannotStartGivesStatusOne) {
    const ProgramRun run = RunProgram(MinikernelPath(), {"-e", "1", "--", "/nonexistent/program"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("/nonexistent/program"), std::string::npos) << run.err;
    // The input 1 needs no call to the program, yet it is not evaluated when the launch fails.
    EXPECT_EQ(run.out, "");
}

TEST(MinikernelWithVeldrin, LaunchesAProgramWhosePathHoldsABackslashAndABlank) {
    const ScratchFolder scratch;
    // The backslash is an ordinary character in a host file name, so this is one folder called a\b
    // c. Splitting the command at the blank, or taking the backslash as an escape, would lose the
    // program.
    const std::filesystem::path folder = scratch.path() / "a\\b c";
    std::filesystem::create_directory(folder);
    const std::filesystem::path program = folder / "veldrin";
    std::filesystem::copy_file(VeldrinPath(), program);
    const std::string call = VeldrinCallOf(WindowsPathOf(ExampleDataSet()));
    const ProgramRun run = RunProgram(MinikernelPath(), {"-e", call, "--", program.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, RunWithVeldrin({"-e", call}).out);
    // Two runs that failed alike would also print the same, so this checks that a table came out.
    EXPECT_TRUE(run.out.starts_with("{{\"")) << run.out.substr(0, 200);
}

TEST(MinikernelWithVeldrin, PrintsTheUsageText) {
    const ProgramRun run = RunWithVeldrin({"-e", "Veldrin::usage"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "\"Veldrin[s] uses SAS Integration Technologies to open the SAS data set given by the path s.\"\n");
}

}  // namespace
}  // namespace veldrin::testing
