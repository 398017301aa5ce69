// Answers held in the minikernel's session and looked into, end to end: the
// minikernel with the scripted program over a real link, through pipes, files
// and a pseudo-terminal.
#include <gtest/gtest.h>

#include "file_contents.h"
#include "program_run.h"
#include "scratch_folder.h"
#include "terminal_run.h"

namespace veldrin::testing {
namespace {

// Everything after "--" is the program to launch, so this pair has to come last. It is separate
// from RunScripted because the terminal test needs the same arguments without a piped run.
std::vector<std::string> ScriptedSession(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"--", VELDRIN_SCRIPTED_PROGRAM});
    return arguments;
}

ProgramRun RunScripted(const std::vector<std::string>& arguments, const std::string& input = "") {
    return RunProgram(MinikernelPath(), ScriptedSession(arguments), input);
}

// Table[4] answers with a header row and 4 data rows, so the length is 5, d[[3]] is "row 2", and
// d[[6]] lies just past the end.
TEST(MinikernelHeldAnswers, LooksIntoAHeldTableAsAKernelDoes) {
    // The semicolon keeps the assignment from printing, so the output starts with the length. In
    // the arithmetic, d[[2, 2]] is 0.5, and 0.5 * 4 + 1 - 1/2 gives 2.5. The last line multiplies
    // by juxtaposition, and its product is larger than a signed 64-bit integer can hold.
    const std::string input =
        "d = Table[4];\n"
        "Length[d]\n"
        "d[[3]]\n"
        "d[[-1, 1]]\n"
        "d[[All, 2]]\n"
        "First[d]\n"
        "Last[d]\n"
        "Take[d, {2, 3}]\n"
        "Drop[d, 3]\n"
        "Dimensions[d]\n"
        "d[[6]]\n"
        "d[[2, 2]] * 4 + 1 - 1/2\n"
        "3037000500 3037000500\n";
    const ProgramRun run = RunScripted({}, input);
    // A part that does not exist gives a message but is no failed call, so the status stays 0.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string table =
        "{{\"name\", \"half\", \"note\"}, {\"row 1\", 0.5, \"say \\\"odd\\\", then go on\"}, {\"row 2\", 1., "
        "Missing[]}, {\"row 3\", 1.5, \"say \\\"odd\\\", then go on\"}, {\"row 4\", 2., Missing[]}}";
    // The Part that cannot be taken comes back unevaluated with the whole table in it, while the
    // message on standard error shortens the same table.
    EXPECT_EQ(run.out,
              "5\n"
              "{\"row 2\", 1., Missing[]}\n"
              "\"row 4\"\n"
              "{\"half\", 0.5, 1., 1.5, 2.}\n"
              "{\"name\", \"half\", \"note\"}\n"
              "{\"row 4\", 2., Missing[]}\n"
              "{{\"row 1\", 0.5, \"say \\\"odd\\\", then go on\"}, {\"row 2\", 1., Missing[]}}\n"
              "{{\"row 3\", 1.5, \"say \\\"odd\\\", then go on\"}, {\"row 4\", 2., Missing[]}}\n"
              "{5, 3}\n"
              "Part[" +
                  table +
                  ", 6]\n"
                  "2.5\n"
                  "9223372037000250000\n");
    // A message shows its arguments short.
    EXPECT_EQ(
        run.err,
        "Part::partw: Part 6 of {{\"name\", \"half\", \"note\"}, {\"row 1\", 0.5, \"say \\\"odd\\\", then go on\"}, "
        "<<1>>, {\"row 3\", 1.5, \"say \\\"odd\\\", then go on\"}, {\"row 4\", 2., Missing[]}} does not exist.\n");
}

TEST(MinikernelHeldAnswers, ExportsAHeldTableAsTheFormatsWriteIt) {
    const ScratchFolder folder;
    const std::string csv = (folder.path() / "t.csv").string();
    const std::string json = (folder.path() / "t.json").string();
    const ProgramRun exported = RunScripted(
        {"-e", "d = Table[3000];", "-e", "Export[\"" + csv + "\", d]", "-e", "Export[\"" + json + "\", d]"});
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(exported.out, "\"" + csv + "\"\n\"" + json + "\"\n");
    EXPECT_EQ(exported.err, "");
    // A second session prints the same table straight from the call, and the exported file must
    // match it byte for byte. This covers the way through the held value against the way without
    // it.
    for (const auto& [format, path] : {std::pair{"csv", csv}, std::pair{"json", json}}) {
        const ProgramRun printed = RunScripted({"--format", format, "-e", "Table[3000]"});
        ASSERT_EQ(printed.exitCode, 0) << printed.err;
        EXPECT_EQ(ReadFileText(path), printed.out) << format;
    }
}

TEST(MinikernelHeldAnswers, ATerminalShowsTheEndsOfALongResultAndAPipeGetsItAll) {
    TerminalRun run(MinikernelPath(), ScriptedSession({}), {});
    ASSERT_TRUE(run.WaitFor("In[1]:= ")) << run.Screen();
    run.Type("d = Table[3000];\r");
    ASSERT_TRUE(run.WaitFor("In[2]:= ")) << run.Screen();
    // Remembers how much was on the screen, so that the checks below look at the text that showing
    // d added and not at earlier prompts.
    const std::size_t before = run.Screen().size();
    run.Type("d\r");
    ASSERT_TRUE(run.WaitFor("In[3]:= ", before)) << run.Screen();
    const std::string shown = run.Screen().substr(before);
    EXPECT_NE(shown.find("Out[2]= {{\"name\", \"half\", \"note\"}, {\"row 1\", 0.5, "), std::string::npos) << shown;
    EXPECT_NE(shown.find(", {\"row 3000\", 1500., Missing[]}}"), std::string::npos) << shown;
    // The end of the mark that stands for the rows left out. The middle row must be missing, and
    // the size must stay below 80 * 20 = 1600 characters.
    EXPECT_NE(shown.find(">>, "), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\"row 1500\""), std::string::npos) << shown;
    EXPECT_LT(shown.size(), 80u * 20) << shown;
    run.Type("Length[d]\r");
    // 3000 rows and the header: shortening what is shown has not shortened the held value.
    ASSERT_TRUE(run.WaitFor("Out[3]= 3001", before)) << run.Screen();
    run.Type("Quit[]\r");
    EXPECT_EQ(run.Wait(), 0) << run.Screen();

    const ProgramRun piped = RunScripted({"-e", "d = Table[3000];", "-e", "d"});
    EXPECT_NE(piped.out.find("\"row 1500\""), std::string::npos);
    EXPECT_EQ(piped.out.find("<<"), std::string::npos);
}

}  // namespace
}  // namespace veldrin::testing
