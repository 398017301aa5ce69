// The minikernel as a shell command: what it says of answers whose printed
// form hides something, its command line, and a folder of answer files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "file_contents.h"
#include "kernel_calls.h"
#include "program_run.h"
#include "scratch_folder.h"
#include "terminal_run.h"

namespace veldrin::testing {
namespace {

// Sorted, because a directory is listed in no fixed order. The tests compare whole lists, which
// also catches leftover files.
std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Data sets that sasgen writes from JSON, in a scratch folder where the session runs.
class ShellData : public ::testing::Test {
  protected:
    // The session runs in the scratch folder, so the relative names made by Call and a relative
    // --output-dir both resolve there.
    void SetUp() override {
        settings_.program = VeldrinPath();
        settings_.folder = scratch_.path();
    }

    // The dash has sasgen take the JSON from standard input. The ASSERT ends this helper alone: a
    // test whose data set was not written still goes on, with the failure recorded.
    void Write(const std::string& name, const std::string& json) const {
        const ProgramRun run =
            RunProgram(VELDRIN_SASGEN, {"-", (scratch_.path() / (name + ".sas7bdat")).string()}, json);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    // The path is relative and in Windows form, with one backslash. Notes that quote the call show
    // it doubled, as it stands in the string of an expression.
    static std::string Call(const std::string& relative) { return VeldrinCallOf(".\\" + relative + ".sas7bdat"); }

    ScratchFolder scratch_;
    SessionSettings settings_;
};

constexpr const char* kNoRows =
    R"({"columns": [{"name": "A"}, {"name": "T", "type": "char", "width": 8}], "rows": []})";
// The null is a missing number, which comes out as an empty field in CSV, null in JSON and
// Missing[] in input form.
constexpr const char* kCars = R"({"columns": [{"name": "MAKE", "type": "char", "width": 12}, {"name": "MPG"}],
                                 "rows": [["citroën", 18], ["saab", null]]})";

// An empty answer is a success with exit code 0. In CSV it prints nothing at all, so the note is
// what tells the user why; it goes to standard error, which leaves standard output in the chosen
// format.
TEST_F(ShellData, AnAnswerWithoutRowsIsKeptAndSaysSoOnStandardError) {
    Write("norows", kNoRows);
    const std::string note =
        "minikernel: Veldrin[\".\\\\norows.sas7bdat\"] answered {}, which holds not even the "
        "column names: the data set has no rows (or no columns)\n";
    const struct {
        const char* format;
        const char* out;
    } cases[] = {{"csv", ""}, {"input", "{}\n"}, {"json", "[]\n"}};
    for (const auto& c : cases) {
        settings_.options = {"--format", c.format};
        const ProgramRun run = RunCalls(settings_, {Call("norows")});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out) << c.format;
        EXPECT_EQ(run.err, note) << c.format;
    }
}

// The locale selects the code page, and the note counts replaced characters, not bytes. Page 1252
// has ë as 0xEB but neither of the two Japanese characters, hence 2. Page 932 has those, as 0x93
// 0xFA and 0x96 0x7B, the last byte being {, but not ë, hence 1.
TEST_F(ShellData, TextsTheCodePageCannotHoldAreCountedOnStandardError) {
    Write("texts", R"({"columns": [{"name": "T", "type": "char", "width": 24}], "rows": [["citroën 日本"], ["ok"]]})");
    const struct {
        const char* locale;
        const char* out;  // in CSV
        std::string note;
    } cases[] = {
        {"LC_ALL=en_US", "T\ncitro\xebn ??\nok\n", "2 \"?\", which code page 1252"},
        {"LC_ALL=ja_JP.SJIS", "T\ncitro?n \x93\xfa\x96{\nok\n", "1 \"?\", which code page 932"},
        {"LC_ALL=C.UTF-8", "T\ncitroën 日本\nok\n", ""},
    };
    settings_.options = {"--format", "csv"};
    for (const auto& c : cases) {
        settings_.environment = {c.locale};
        const ProgramRun run = RunCalls(settings_, {Call("texts")});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out) << c.locale;
        if (c.note.empty()) {
            EXPECT_EQ(run.err, "") << c.locale;
        } else {
            EXPECT_EQ(run.err, "minikernel: the texts of the answer to Veldrin[\".\\\\texts.sas7bdat\"] hold " +
                                   c.note +
                                   " writes for each character it cannot hold; a UTF-8 locale (such as "
                                   "LANG=C.UTF-8) keeps every character\n")
                << c.locale;
        }
    }
}

TEST(MinikernelShellCommandLine, TakesAFormatInAnyCase) {
    for (const char* format : {"CSV", "--format=Csv"}) {
        std::vector<std::string> arguments = {"--format", format};
        // An entry that begins with -- is the whole option in its one-argument form; the other is
        // the value that follows --format.
        if (std::string(format).starts_with("--")) {
            arguments = {format};
        }
        arguments.insert(arguments.end(), {"-e", VeldrinCallOf(WindowsPathOf(ExampleDataSet()))});
        const ProgramRun run = RunWithVeldrin(arguments);
        EXPECT_EQ(run.exitCode, 0) << format << ": " << run.err;
        EXPECT_TRUE(run.out.starts_with("MAKE,MODEL,")) << format << ": " << run.out.substr(0, 100);
    }
}

// Standard error is compared whole, so nothing may be said besides the complaint and the pointer.
// The hint depends on what the stray argument looks like: a path is sent behind --, an expression
// to -e. Exit code 2 marks a wrong command line, apart from the 3 of a failed call.
TEST(MinikernelShellCommandLine, AUsageErrorIsOneLineAndAPointerToHelp) {
    const std::string pointer =
        "usage: minikernel [OPTIONS] -- PROGRAM [ARG...]; minikernel --help lists the options\n";
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"--bogus", "--", "x"}, "unknown option --bogus"},
        {{"--format", "xml", "--", "x"}, "--format xml: the format is input, json, csv or none"},
        {{"build/veldrin"},
         "'build/veldrin' is no option: the program goes after --, as in minikernel -- build/veldrin"},
        {{"Veldrin[\"x\"]", "--", "build/veldrin"},
         "'Veldrin[\"x\"]' is no option: an expression is given with -e, as in minikernel -e 'Veldrin[\"x\"]' -- "
         "PROGRAM"},
        {{"--output-dir", "out", "--format", "none", "--", "x"},
         "--output-dir writes answers in a format: input, json or csv, not none"},
        {{"--code-page", "x", "--", "x"}, "--code-page takes a code page number, such as 1252 or 932"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunProgram(MinikernelPath(), c.arguments);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_EQ(run.err, "minikernel: " + c.error + "\n" + pointer);
        EXPECT_EQ(run.out, "");
    }
}

// Standard output carries the quoted path in place of an answer that went to a file. The three
// formats share one folder, which the second and third runs find already there; their extensions
// differ, so six files remain at the end.
TEST_F(ShellData, EachAnswerGoesToAFileNamedAfterItsDataSet) {
    Write("cars", kCars);
    Write("norows", kNoRows);
    const struct {
        const char* format;
        const char* extension;
        const char* path;  // the result on standard output
        const char* cars;
        const char* norows;
    } cases[] = {
        {"csv", ".csv", "\"out/cars.csv\"\n", "MAKE,MPG\ncitroën,18\nsaab,\n", ""},
        {"json", ".json", "\"out/cars.json\"\n", "[[\"MAKE\",\"MPG\"],[\"citroën\",18],[\"saab\",null]]\n", "[]\n"},
        {"input", ".m", "\"out/cars.m\"\n", "{{\"MAKE\", \"MPG\"}, {\"citroën\", 18.}, {\"saab\", Missing[]}}\n",
         "{}\n"},
    };
    for (const auto& c : cases) {
        settings_.options = {"--format", c.format, "--output-dir", "out"};
        const ProgramRun run = RunCalls(settings_, {Call("cars"), "Veldrin::usage", Call("norows")});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::string extension = c.extension;
        EXPECT_EQ(ReadFileText(scratch_.path() / "out" / ("cars" + extension)), c.cars) << c.format;
        // For CSV an empty text is expected; the list of names after the loop proves that the file
        // exists all the same.
        EXPECT_EQ(ReadFileText(scratch_.path() / "out" / ("norows" + extension)), c.norows) << c.format;
        // Results that are no answer of a call still print.
        EXPECT_TRUE(run.out.starts_with(c.path)) << run.out;
        EXPECT_NE(run.out.find("\"Veldrin[s] uses SAS"), std::string::npos) << run.out;
        EXPECT_NE(run.err.find("answered {}"), std::string::npos) << run.err;
    }
    EXPECT_EQ(Names(scratch_.path() / "out"),
              (std::vector<std::string>{"cars.csv", "cars.json", "cars.m", "norows.csv", "norows.json", "norows.m"}));
}

// One session makes two calls that fail and one that works: the failures do not stop the later
// call, but they make the exit code 3.
TEST_F(ShellData, AFailedCallLeavesNoFile) {
    Write("cars", kCars);
    RunProgram(VELDRIN_SASGEN, {"--bench", "5000", (scratch_.path() / "half.sas7bdat").string()});
    std::filesystem::resize_file(scratch_.path() / "half.sas7bdat",
                                 std::filesystem::file_size(scratch_.path() / "half.sas7bdat") / 2);
    std::filesystem::create_directory(scratch_.path() / "out");
    // A file of an earlier session stays as it was.
    std::ofstream(scratch_.path() / "out" / "half.csv") << "earlier\n";
    settings_.options = {"--format", "csv", "--output-dir", "out"};
    const ProgramRun run = RunCalls(settings_, {Call("nothere"), Call("half"), Call("cars")});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(run.out, "\"out/cars.csv\"\n");
    EXPECT_NE(run.err.find("Veldrin::fileDNE"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Veldrin::unableToOpenSASDS"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("cut short"), std::string::npos) << run.err;
    // Exactly these two names: the failed calls leave no partial or temporary file, and cars.csv
    // is the one new file.
    EXPECT_EQ(Names(scratch_.path() / "out"), (std::vector<std::string>{"cars.csv", "half.csv"}));
    EXPECT_EQ(ReadFileText(scratch_.path() / "out" / "half.csv"), "earlier\n");
}

// Names that differ in case count as the same: after cars.csv the answer for CARS goes to
// CARS-2.csv, and the next cars to cars-3.csv, as 2 is taken. Each file keeps the case of its own
// call. The output folder is two levels deep, and neither level exists beforehand.
TEST_F(ShellData, TwoDataSetsOfOneNameGetAFileEach) {
    Write("cars", kCars);
    std::filesystem::create_directory(scratch_.path() / "b");
    std::filesystem::copy_file(ExampleDataSet(), scratch_.path() / "b" / "CARS.sas7bdat");
    settings_.options = {"--format", "csv", "--output-dir", "out/many"};
    const ProgramRun run = RunCalls(settings_, {Call("cars"), Call("b\\CARS"), Call("cars")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "\"out/many/cars.csv\"\n\"out/many/CARS-2.csv\"\n\"out/many/cars-3.csv\"\n");
    EXPECT_EQ(run.err,
              "minikernel: cars.csv holds an earlier answer of this session; the answer to "
              "Veldrin[\".\\\\b\\\\CARS.sas7bdat\"] goes to CARS-2.csv\n"
              "minikernel: cars.csv holds an earlier answer of this session; the answer to "
              "Veldrin[\".\\\\cars.sas7bdat\"] goes to cars-3.csv\n");
    // The first and third calls read the same data set, so equal contents show that the answer in
    // between went into neither file.
    EXPECT_EQ(ReadFileText(scratch_.path() / "out/many/cars.csv"),
              ReadFileText(scratch_.path() / "out/many/cars-3.csv"));
    EXPECT_TRUE(ReadFileText(scratch_.path() / "out/many/CARS-2.csv").starts_with("MAKE,MODEL,"));
}

// A regular file stands where the parent folder would have to be. The start of the message is
// compared and the reason after it left open.
TEST_F(ShellData, AFolderThatCannotBeMadeIsAUsageError) {
    std::ofstream(scratch_.path() / "file") << "x";
    settings_.options = {"--output-dir", "file/out"};
    const ProgramRun run = RunCalls(settings_, {Call("cars")});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_TRUE(run.err.starts_with("minikernel: --output-dir file/out: ")) << run.err;
}

TEST_F(ShellData, TheReadmeRecipeConvertsAFolder) {
    Write("cars", kCars);
    Write("norows", kNoRows);
    std::filesystem::create_directory(scratch_.path() / "sas");
    for (const char* name : {"cars", "norows"}) {
        std::filesystem::rename(scratch_.path() / (std::string(name) + ".sas7bdat"),
                                scratch_.path() / "sas" / (std::string(name) + ".sas7bdat"));
    }
    // Eight backslashes here are four in the shell's single quotes and two after printf, which is
    // what a string in an expression needs for one. printf repeats its format for each file of the
    // glob, so one call per line arrives on standard input. sh -c takes the arguments after the
    // script as $0 and $1, here the minikernel and the program.
    const std::string recipe =
        "cd sas && printf 'Veldrin[\".\\\\\\\\%s\"]\\n' *.sas7bdat | \"$0\" --format csv "
        "--output-dir ../csv -- \"$1\"";
    const ProgramRun run = RunProgram(
        "/usr/bin/env", {"-C", scratch_.path().string(), "/bin/sh", "-c", recipe, MinikernelPath(), VeldrinPath()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "\"../csv/cars.csv\"\n\"../csv/norows.csv\"\n");
    EXPECT_EQ(Names(scratch_.path() / "csv"), (std::vector<std::string>{"cars.csv", "norows.csv"}));
    EXPECT_EQ(ReadFileText(scratch_.path() / "csv" / "cars.csv"), "MAKE,MPG\ncitroën,18\nsaab,\n");
}

// The script is found from the example data set: the folder above the one that holds the file also
// holds scripts.
std::string QuietBuild() {
    return (ExampleDataSet().parent_path().parent_path() / "scripts" / "quiet-build").string();
}

TEST(BuildSteps, ATerminalSeesTheStepsCountedAndTheLogKeepsEveryLine) {
    const ScratchFolder scratch;
    // The two cases are two ways of counting steps, [1/3] and [ 50%]. A carriage return and the
    // erase-line sequence clear the line before each count, and once more at the end, so that no
    // count stays on the screen.
    const struct {
        const char* output;  // what the build tool prints
        const char* counted;
    } cases[] = {
        {"[1/3] one\\n[2/3] two\\n[3/3] three\\n", "\r\x1b[K  step 2 of 3\r\x1b[K  step 3 of 3\r\x1b[K"},
        {"[ 50%] one\\n[100%] two\\n", "\r\x1b[K  50% built\r\x1b[K  100% built\r\x1b[K"},
    };
    for (const auto& c : cases) {
        const std::string log = (scratch.path() / "build.log").string();
        // Both cases use one log path, so the log of the first is removed before the second
        // compares the whole file.
        std::filesystem::remove(log);
        // The text is an argument for %b, which expands the \n in it; used as the format itself,
        // the percent sign of [ 50%] would be taken as a conversion.
        const std::string step = std::string("printf '%b' '") + c.output + "'";
        // CI is removed from the environment, so that the outcome does not depend on whether the
        // tests themselves run under a CI system.
        TerminalRun run("/usr/bin/env", {"-u", "CI", QuietBuild(), log, "/bin/sh", "-c", step},
                        {false, false, true, 80, {}});
        EXPECT_EQ(run.Wait(), 0) << run.Screen();
        EXPECT_NE(run.Screen().find(c.counted), std::string::npos) << run.Screen();
        std::string lines = c.output;
        // Turns the two characters \n into a line break, as %b does, to get the lines the log must
        // hold.
        for (std::size_t at = lines.find("\\n"); at != std::string::npos; at = lines.find("\\n", at)) {
            lines.replace(at, 2, "\n");
        }
        EXPECT_EQ(ReadFileText(log), lines);
    }
}

// The exit status of the step comes out of the script unchanged, with or without a terminal, so
// whoever runs the build still sees 5.
TEST(BuildSteps, AFailedStepShowsTheEndOfItsLogAndItsStatus) {
    const ScratchFolder scratch;
    const std::string log = (scratch.path() / "build.log").string();
    const std::string step = "printf '[1/2] one\\nerror: two\\n'; exit 5";
    TerminalRun run("/usr/bin/env", {"-u", "CI", QuietBuild(), log, "/bin/sh", "-c", step},
                    {false, false, true, 80, {}});
    EXPECT_EQ(run.Wait(), 5) << run.Screen();
    EXPECT_NE(run.Screen().find("error: two"), std::string::npos) << run.Screen();
    EXPECT_NE(run.Screen().find("failed (exit 5): /bin/sh -c"), std::string::npos) << run.Screen();
    // Without a terminal no count is drawn.
    const ProgramRun quiet = RunProgram("/usr/bin/env", {"-u", "CI", QuietBuild(), log, "/bin/sh", "-c", step});
    EXPECT_EQ(quiet.exitCode, 5);
    EXPECT_EQ(quiet.err.find("step"), std::string::npos) << quiet.err;
}

}  // namespace
}  // namespace veldrin::testing
