// The minikernel at a terminal: a session with prompts, editing and history,
// a progress bar that keeps to its line, and Ctrl-C while a call is served.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "kernel_calls.h"
#include "program_run.h"
#include "scratch_folder.h"
#include "socket_folder.h"
#include "terminal_run.h"

namespace veldrin::testing {
namespace {

std::vector<std::string> ScriptedSession(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"--", VELDRIN_SCRIPTED_PROGRAM});
    return arguments;
}

TEST(MinikernelAtATerminal, ASessionHasPromptsLineEditingAndHistory) {
    TerminalRun run(MinikernelPath(), ScriptedSession({}), {});
    ASSERT_TRUE(run.WaitFor("In[1]:= ")) << run.Screen();
    run.Type("Table[0]\r");
    ASSERT_TRUE(run.WaitFor("Out[1]= {{\"name\", \"half\", \"note\"}}")) << run.Screen();
    ASSERT_TRUE(run.WaitFor("In[2]:= ")) << run.Screen();
    // The line before, from the history.
    run.Type("\x1b[A\r");
    ASSERT_TRUE(run.WaitFor("Out[2]= {{\"name\", \"half\", \"note\"}}")) << run.Screen();
    ASSERT_TRUE(run.WaitFor("In[3]:= ")) << run.Screen();
    // Tble[1], mended: to the start, one right, a.
    run.Type(
        "Tble[1]\x01\x06"
        "a\r");
    ASSERT_TRUE(run.WaitFor("Out[3]= {{\"name\", \"half\", \"note\"}, {\"row 1\"")) << run.Screen();
    ASSERT_TRUE(run.WaitFor("In[4]:= ")) << run.Screen();
    // Ctrl-C at the prompt drops the line.
    run.Type("Table[2]\x03");
    const std::size_t dropped = run.Screen().size();
    ASSERT_TRUE(run.WaitFor("In[4]:= ", dropped)) << run.Screen();
    run.Type("Quit[]\r");
    EXPECT_EQ(run.Wait(), 0) << run.Screen();
    EXPECT_EQ(run.Screen().find("Out[4]"), std::string::npos) << run.Screen();
}

// The drawings of the bar on the terminal, without their control sequences.
std::vector<std::string> BarLines(const std::string& screen) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < screen.size()) {
        std::size_t end = screen.find('\r', at);
        end = end == std::string::npos ? screen.size() : end;
        std::string line = screen.substr(at, end - at);
        if (const std::size_t clear = line.find("\x1b[J"); clear != std::string::npos) {
            line.erase(clear);
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
        at = end + 1;
    }
    return lines;
}

TEST(MinikernelAtATerminal, TheProgressBarFitsTheTerminalCountsRowsAndGoesAway) {
    const struct {
        int columns;
        const char* count;
        bool rate;
    } cases[] = {{40, " 150,000 rows", false}, {200, " of 150,000 rows", true}};
    for (const auto& c : cases) {
        TerminalRun run(MinikernelPath(), ScriptedSession({"-e", "Trickle[150000]"}),
                        {false, false, true, c.columns, {}});
        EXPECT_EQ(run.Wait(), 0) << run.Screen();
        const std::vector<std::string> lines = BarLines(run.Screen());
        ASSERT_GT(lines.size(), 2u) << run.Screen();
        bool rated = false;
        for (const std::string& line : lines) {
            EXPECT_LT(line.size(), static_cast<std::size_t>(c.columns)) << line;
            EXPECT_NE(line.find(c.count), std::string::npos) << line;
            rated = rated || (line.find(" rows/s, ") != std::string::npos && line.find(" left") != std::string::npos);
        }
        EXPECT_EQ(rated, c.rate) << run.Screen();
        EXPECT_TRUE(run.Screen().ends_with("\r\x1b[J")) << run.Screen().substr(run.Screen().size() - 50);
        EXPECT_EQ(run.Output().rfind("{{\"name\", \"half\", \"note\"}, {\"row 1\"", 0), 0u);
    }
    // With the results on the same terminal there is no bar to mix with them.
    TerminalRun together(MinikernelPath(), ScriptedSession({"--format", "csv", "-e", "Trickle[5000]"}), {});
    EXPECT_EQ(together.Wait(), 0);
    EXPECT_EQ(together.Screen().find(" rows"), std::string::npos);
    EXPECT_NE(together.Screen().find("row 5000,2500,"), std::string::npos);
}

TEST(MinikernelAtATerminal, CtrlCAbortsThenEndsThenKillsTheProgram) {
    const char* notes[] = {"was asked to abort the call; a second Ctrl-C ends it",
                           "was asked to end; a third Ctrl-C kills it", "was killed"};
    const struct {
        int ignored;  // the messages the program takes no notice of
        int presses;
        int status;
    } cases[] = {{0, 1, 0}, {1, 2, 128 + SIGINT}, {2, 3, 128 + SIGINT}};
    for (const auto& c : cases) {
        const SocketFolder sockets;
        Streams streams;
        streams.environment = {sockets.Setting()};
        TerminalRun run(MinikernelPath(),
                        ScriptedSession({"-e", "Hang[" + std::to_string(c.ignored) + "]", "-e", "Table[0]"}), streams);
        ASSERT_TRUE(run.WaitFor("Veldrin::waiting: waiting for messages")) << run.Screen();
        for (int press = 0; press < c.presses; ++press) {
            run.Type("\x03");
            ASSERT_TRUE(run.WaitFor(notes[press])) << run.Screen();
        }
        EXPECT_EQ(run.Wait(), c.status) << run.Screen();
        // Only an abort the program answers leaves the session going.
        EXPECT_EQ(run.Screen().find("$Aborted") != std::string::npos, c.presses == 1) << run.Screen();
        EXPECT_EQ(run.Screen().find("{{\"name\"") != std::string::npos, c.presses == 1) << run.Screen();
        EXPECT_TRUE(sockets.Empty());
        EXPECT_EQ(sockets.ProcessesLeft(), 0);
    }
}

TEST(MinikernelAtATerminal, CtrlCTwiceEndsALargeImportAndLeavesNothingBehind) {
    const SocketFolder sockets;
    const ScratchFolder folder;
    const std::filesystem::path data = folder.path() / "rows.sas7bdat";
    ASSERT_EQ(RunProgram(VELDRIN_SASGEN, {"--bench", "500000", data.string()}).exitCode, 0);
    Streams streams{false, false, true, 100, {sockets.Setting()}};
    TerminalRun run(MinikernelPath(),
                    {"--format", "csv", "-e", VeldrinCallOf(WindowsPathOf(data)), "--", VeldrinPath()}, streams);
    ASSERT_TRUE(run.WaitFor(" of 500,000 rows")) << run.Screen();
    run.Type("\x03");
    ASSERT_TRUE(run.WaitFor("a second Ctrl-C ends it")) << run.Screen();
    run.Type("\x03");
    EXPECT_EQ(run.Wait(), 128 + SIGINT) << run.Screen();
    EXPECT_EQ(run.Output(), "");
    EXPECT_TRUE(sockets.Empty());
    EXPECT_EQ(sockets.ProcessesLeft(), 0);
}

}  // namespace
}  // namespace veldrin::testing
