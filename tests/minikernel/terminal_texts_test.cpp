// Texts from a data set cannot drive the terminal they print on (clear it,
// retitle it): there their control characters print escaped, while files and
// pipes keep the data exactly.
#include <gtest/gtest.h>

#include <filesystem>

#include "kernel_calls.h"
#include "program_run.h"
#include "scratch_folder.h"
#include "terminal_run.h"

namespace veldrin::testing {
namespace {

TEST(MinikernelTerminalTexts, ControlCharactersFromADataSetPrintEscapedOnATerminalOnly) {
    const ScratchFolder folder;
    const std::filesystem::path data = folder.path() / "titles.sas7bdat";
    const std::string description = R"({"columns": [{"name": "T", "type": "char", "width": 32}],
        "rows": [["a\u001b[2Jb"], ["\u001b]0;owned\u0007c\rd"]]})";
    ASSERT_EQ(RunProgram(VELDRIN_SASGEN, {"-", data.string()}, description).exitCode, 0);
    const struct {
        const char* format;
        std::string onTerminal;
        std::string inFile;
    } cases[] = {
        {"csv", "T\na\\.1b[2Jb\n\"\\.1b]0;owned\\.07c\\rd\"\n",
         "T\na\x1b[2Jb\n\"\x1b]0;owned\x07"
         "c\rd\"\n"},
        // The forms that escape them anyway.
        {"input", "{{\"T\"}, {\"a\\.1b[2Jb\"}, {\"\\.1b]0;owned\\.07c\\rd\"}}\n",
         "{{\"T\"}, {\"a\\.1b[2Jb\"}, {\"\\.1b]0;owned\\.07c\\rd\"}}\n"},
        {"json", "[[\"T\"],[\"a\\u001b[2Jb\"],[\"\\u001b]0;owned\\u0007c\\rd\"]]\n",
         "[[\"T\"],[\"a\\u001b[2Jb\"],[\"\\u001b]0;owned\\u0007c\\rd\"]]\n"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> arguments = {"--format", c.format,     "-e", VeldrinCallOf(WindowsPathOf(data)),
                                                    "--",       VeldrinPath()};
        TerminalRun shown(MinikernelPath(), arguments, {false, true, false, 80, {}});
        EXPECT_EQ(shown.Wait(), 0) << c.format << ": " << shown.Error();
        // The terminal ends lines with "\r\n"; no other carriage return may reach it.
        std::string screen = shown.Screen();
        std::erase(screen, '\r');
        EXPECT_EQ(screen, c.onTerminal) << c.format;

        TerminalRun kept(MinikernelPath(), arguments, {false, false, false, 80, {}});
        EXPECT_EQ(kept.Wait(), 0) << c.format << ": " << kept.Error();
        EXPECT_EQ(kept.Output(), c.inFile) << c.format;
        const ProgramRun piped = RunProgram(MinikernelPath(), arguments);
        EXPECT_EQ(piped.out, c.inFile) << c.format;
    }
}

}  // namespace
}  // namespace veldrin::testing
