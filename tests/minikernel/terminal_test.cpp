// The minikernel at a terminal: a session with prompts, editing and history,
// a progress bar that keeps to its line, and Ctrl-C while a call is served.
#include <gtest/gtest.h>

#include <algorithm>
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
    // What follows -- is the program to serve the calls, so the minikernel's own options must be
    // in arguments already: {"-e", "Table[0]"} becomes -e Table[0] -- and the program.
    arguments.insert(arguments.end(), {"--", VELDRIN_SCRIPTED_PROGRAM});
    return arguments;
}

// Each key waits for the line editor: typed while the terminal still edits
// lines, a Ctrl-C is the terminal's own (a signal, the line flushed), not a key.
TEST(MinikernelAtATerminal, ASessionHasPromptsLineEditingAndHistory) {
    // The empty Streams leaves all three standard streams at the terminal, 80 columns wide.
    TerminalRun run(MinikernelPath(), ScriptedSession({}), {});
    ASSERT_TRUE(run.WaitFor("In[1]:= ")) << run.Screen();
    ASSERT_TRUE(run.WaitForKeysOneByOne()) << run.Screen();
    run.Type("Table[0]\r");
    ASSERT_TRUE(run.WaitFor("Out[1]= {{\"name\", \"half\", \"note\"}}")) << run.Screen();
    ASSERT_TRUE(run.WaitFor("In[2]:= ")) << run.Screen();
    ASSERT_TRUE(run.WaitForKeysOneByOne()) << run.Screen();
    // The line before, from the history.
    run.Type("\x1b[A\r");
    // The new number tells this answer from the first one, whose text is otherwise the same.
    ASSERT_TRUE(run.WaitFor("Out[2]= {{\"name\", \"half\", \"note\"}}")) << run.Screen();
    ASSERT_TRUE(run.WaitFor("In[3]:= ")) << run.Screen();
    ASSERT_TRUE(run.WaitForKeysOneByOne()) << run.Screen();
    // Tble[1], mended: to the start, one right, a.
    run.Type(
        "Tble[1]\x01\x06"
        "a\r");
    ASSERT_TRUE(run.WaitFor("Out[3]= {{\"name\", \"half\", \"note\"}, {\"row 1\"")) << run.Screen();
    ASSERT_TRUE(run.WaitFor("In[4]:= ")) << run.Screen();
    ASSERT_TRUE(run.WaitForKeysOneByOne()) << run.Screen();
    // Ctrl-C at the prompt drops the line.
    run.Type("Table[2]\x03");
    // Typing adds nothing to the screen, so this mark lies after the In[4] prompt seen above and
    // the wait needs one that is read later. The number stays 4 because the dropped line was not
    // evaluated.
    const std::size_t dropped = run.Screen().size();
    ASSERT_TRUE(run.WaitFor("In[4]:= ", dropped)) << run.Screen();
    ASSERT_TRUE(run.WaitForKeysOneByOne()) << run.Screen();
    run.Type("Quit[]\r");
    EXPECT_EQ(run.Wait(), 0) << run.Screen();
    // Neither the dropped Table[2] nor Quit[] may leave a result under this number.
    EXPECT_EQ(run.Screen().find("Out[4]"), std::string::npos) << run.Screen();
}

// Characters, not bytes, of UTF-8 text: what one arrow key moves over.
std::size_t CharactersOf(const std::string& text) {
    // Counts the bytes that do not have the form 10xxxxxx, which are the first bytes of
    // characters. The two characters of 日本 take six bytes, of which four are continuations, so the
    // count is 2.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
}

std::string Repeated(const std::string& keys, std::size_t times) {
    std::string all;
    for (std::size_t i = 0; i < times; ++i) {
        all += keys;
    }
    return all;
}

// Types a path with one 本 too many and mends it with arrow keys and Backspace, which works out
// only if the editor moves and deletes by character. A wrong step would spoil the path and the
// import would not answer with its columns. The same keys are tried in two locales.
TEST(MinikernelAtATerminal, TypedTextArrivesWholeAndIsEditedByCharacter) {
    const ScratchFolder folder;
    const std::filesystem::path locales = folder.path() / "locales";
    std::filesystem::create_directories(locales);
    // The result is kept rather than asserted, so that a machine without the locale's sources
    // still runs the C.UTF-8 case.
    const bool japanese =
        RunProgram("/usr/bin/localedef", {"-i", "ja_JP", "-f", "UTF-8", (locales / "ja_JP.UTF-8").string()}).exitCode ==
        0;
    // The folder names mix characters of two bytes, such as Ü and Д, with characters of three,
    // such as 日, so a count of bytes would go wrong in more than one way.
    const std::filesystem::path data = folder.path() / "Ünïcode 日本 Données Данные" / "rows.sas7bdat";
    std::filesystem::create_directories(data.parent_path());
    ASSERT_EQ(RunProgram(VELDRIN_SASGEN, {"--bench", "2", data.string()}).exitCode, 0);
    const std::string call = VeldrinCallOf(WindowsPathOf(data));
    // Typed with one character too many, taken out by Backspace after moving left over the characters after it.
    const std::size_t extraAt = call.find("日本") + std::string("日本").size();
    // The offset is in bytes and falls just behind 日本, so the typed text holds 日本本 there.
    const std::string typed = call.substr(0, extraAt) + "本" + call.substr(extraAt);
    // The cursor starts at the end of the line. One Left for each character behind the extra one
    // brings it right after that 本, Backspace (\x7f) removes it, and Return sends the line from
    // where the cursor stands.
    const std::string editing = Repeated("\x1b[D", CharactersOf(call.substr(extraAt))) + "\x7f\r";

    // glibc's newlocale keeps the search path it builds from LOCPATH: not the minikernel's leak.
    const std::filesystem::path suppressions = folder.path() / "leaks";
    std::ofstream(suppressions) << "leak:__argz_add_sep\n";
    // LOCPATH tells glibc to look for locales in the scratch folder. It goes with the locale made
    // there and not with C.UTF-8, which is looked up in the usual way.
    const std::vector<std::string> madeHere = {"LOCPATH=" + locales.string(),
                                               "LSAN_OPTIONS=suppressions=" + suppressions.string()};
    const struct {
        const char* locale;
        bool madeHere;
    } cases[] = {{"C.UTF-8", false}, {"ja_JP.UTF-8", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        if (c.madeHere && !japanese) {
            // Marks the test as failed without leaving the loop, unlike an ASSERT.
            ADD_FAILURE() << "localedef could not make ja_JP.UTF-8 (scripts/install-deps installs locales)";
            continue;
        }
        Streams streams;
        streams.environment = {std::string("LC_ALL=") + c.locale};
        if (c.madeHere) {
            streams.environment.insert(streams.environment.end(), madeHere.begin(), madeHere.end());
        }
        TerminalRun run(MinikernelPath(), {"--", VeldrinPath()}, streams);
        ASSERT_TRUE(run.WaitFor("In[1]:= ")) << run.Screen();
        // Keys typed before the editor has the terminal would be the terminal's to edit, byte by byte.
        ASSERT_TRUE(run.WaitForKeysOneByOne()) << run.Screen();
        run.Type(typed);
        run.Type(editing);
        ASSERT_TRUE(run.WaitFor("Out[1]= {{\"ID\", \"PRICE\"")) << run.Screen();
        ASSERT_TRUE(run.WaitFor("In[2]:= ")) << run.Screen();
        run.Type("Quit[]\r");
        EXPECT_EQ(run.Wait(), 0) << run.Screen();
        // A message from the import would carry this prefix, even one that came along with a good
        // result.
        EXPECT_EQ(run.Screen().find("Veldrin::"), std::string::npos) << run.Screen();
    }
}

TEST(MinikernelAtATerminal, HistoryIsKeptBetweenSessions) {
    const ScratchFolder folder;
    Streams streams;
    // The test does not create the folder state, so the minikernel has to make it before it can
    // keep a history there. LC_ALL lets the text beyond ASCII be edited as characters in both
    // sessions.
    streams.environment = {"MINIKERNEL_HISTORY=" + (folder.path() / "state" / "history").string(), "LC_ALL=C.UTF-8"};
    {
        TerminalRun first(MinikernelPath(), ScriptedSession({}), streams);
        // Each key waits for the editor: a Ctrl-D the terminal took as a line's end would
        // reach the editor as a NUL, and the session would never end.
        ASSERT_TRUE(first.WaitFor("In[1]:= ")) << first.Screen();
        ASSERT_TRUE(first.WaitForKeysOneByOne()) << first.Screen();
        first.Type("\"Données 日本 Данные\"\r");
        ASSERT_TRUE(first.WaitFor("In[2]:= ")) << first.Screen();
        ASSERT_TRUE(first.WaitForKeysOneByOne()) << first.Screen();
        first.Type("Table[1]\r");
        ASSERT_TRUE(first.WaitFor("In[3]:= ")) << first.Screen();
        ASSERT_TRUE(first.WaitForKeysOneByOne()) << first.Screen();
        // Ctrl-D on an empty line ends the session in the same orderly way as Quit[], with status
        // 0. The block then ends, so the first run is over before the second one reads the file.
        first.Type("\x04");
        EXPECT_EQ(first.Wait(), 0) << first.Screen();
    }
    TerminalRun second(MinikernelPath(), ScriptedSession({}), streams);
    ASSERT_TRUE(second.WaitFor("In[1]:= ")) << second.Screen();
    ASSERT_TRUE(second.WaitForKeysOneByOne()) << second.Screen();
    // Two lines back: the first session's first line.
    second.Type("\x1b[A\x1b[A\r");
    // The first Up brings Table[1] and the second the quoted string, which evaluates to itself;
    // finding it whole shows that its UTF-8 survived the file.
    ASSERT_TRUE(second.WaitFor("Out[1]= \"Données 日本 Данные\"")) << second.Screen();
    ASSERT_TRUE(second.WaitFor("In[2]:= ")) << second.Screen();
    second.Type("Quit[]\r");
    EXPECT_EQ(second.Wait(), 0) << second.Screen();
}

// Tries a history path below a plain file, one that is itself a folder, and a file of unreadable
// bytes. The first two cannot be used and are complained about; the third can be opened and is
// taken without a word. In all three the session must evaluate and quit as usual.
TEST(MinikernelAtATerminal, ABrokenHistoryFileNeverStopsASession) {
    const ScratchFolder folder;
    const std::filesystem::path plainFile = folder.path() / "plain";
    std::ofstream(plainFile) << "not a folder\n";
    const std::filesystem::path folderInstead = folder.path() / "folder";
    std::filesystem::create_directories(folderInstead);
    const std::filesystem::path garbage = folder.path() / "garbage";
    // The length is given because the text holds a NUL, at which a plain literal would end. The 13
    // bytes include a lone \xc3, the start of a UTF-8 character that is not completed, and the
    // long run of x has no newline at its end.
    std::ofstream(garbage, std::ios::binary)
        << std::string("\xff\xfe\0\x01Table[\n\xc3\n", 13) << std::string(100000, 'x');
    const struct {
        std::filesystem::path history;
        bool complains;
    } cases[] = {{plainFile / "history", true}, {folderInstead, true}, {garbage, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.history.string());
        Streams streams;
        streams.environment = {"MINIKERNEL_HISTORY=" + c.history.string()};
        TerminalRun run(MinikernelPath(), ScriptedSession({}), streams);
        ASSERT_TRUE(run.WaitFor("In[1]:= ")) << run.Screen();
        run.Type("Table[0]\r");
        ASSERT_TRUE(run.WaitFor("Out[1]= {{\"name\", \"half\", \"note\"}}")) << run.Screen();
        ASSERT_TRUE(run.WaitFor("In[2]:= ")) << run.Screen();
        run.Type("Table[1]\r");
        ASSERT_TRUE(run.WaitFor("In[3]:= ")) << run.Screen();
        run.Type("Quit[]\r");
        EXPECT_EQ(run.Wait(), 0) << run.Screen();
        // Counts the complaints instead of looking for one: a session of several inputs must not
        // repeat its complaint at each of them.
        std::size_t complaints = 0;
        for (std::size_t at = run.Screen().find("minikernel: history: "); at != std::string::npos;
             at = run.Screen().find("minikernel: history: ", at + 1)) {
            ++complaints;
        }
        EXPECT_EQ(complaints, c.complains ? 1u : 0u) << run.Screen();
    }
}

// The drawings of the bar on the terminal, without their control sequences.
std::vector<std::string> BarLines(const std::string& screen) {
    // Each drawing starts with a carriage return and may end with the sequence that clears what
    // follows. From \r10 rows\x1b[J\r20 rows\x1b[J\r\x1b[J come "10 rows" and "20 rows": the
    // pieces before the first return and after the last one are empty and left out.
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < screen.size()) {
        std::size_t end = screen.find('\r', at);
        // The last piece has no return behind it and runs to the end; at then passes the size and
        // the loop stops.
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
    // A narrow terminal has room for the count alone; a wide one also shows the rate and the time
    // left. The narrow count is part of the wide one too, so rate is what tells the two forms
    // apart.
    const struct {
        int columns;
        const char* count;
        bool rate;
    } cases[] = {{40, " 150,000 rows", false}, {200, " of 150,000 rows", true}};
    for (const auto& c : cases) {
        TerminalRun run(MinikernelPath(), ScriptedSession({"-e", "Trickle[150000]"}),
                        {false, false, true, c.columns, {}});
        // Input and output are off the terminal in these runs, so the screen holds what went to
        // standard error, which is the bar.
        EXPECT_EQ(run.Wait(), 0) << run.Screen();
        const std::vector<std::string> lines = BarLines(run.Screen());
        ASSERT_GT(lines.size(), 2u) << run.Screen();
        bool rated = false;
        for (const std::string& line : lines) {
            // Strictly less than the width, since a line that fills the last column can make a
            // terminal wrap and the next return would then start one line too low.
            EXPECT_LT(line.size(), static_cast<std::size_t>(c.columns)) << line;
            EXPECT_NE(line.find(c.count), std::string::npos) << line;
            // One drawing with both parts is enough, as an early one may come before there is a
            // rate to show.
            rated = rated || (line.find(" rows/s, ") != std::string::npos && line.find(" left") != std::string::npos);
        }
        EXPECT_EQ(rated, c.rate) << run.Screen();
        // The last thing sent is a return to the start of the line and a clear from there on, so
        // no bar is left behind.
        EXPECT_TRUE(run.Screen().ends_with("\r\x1b[J")) << run.Screen().substr(run.Screen().size() - 50);
        // rfind with position 0 tests for a beginning: the results must start the file, with
        // nothing of the bar before them.
        EXPECT_EQ(run.Output().rfind("{{\"name\", \"half\", \"note\"}, {\"row 1\"", 0), 0u);
    }
    // With the results on the same terminal there is no bar to mix with them.
    TerminalRun together(MinikernelPath(), ScriptedSession({"--format", "csv", "-e", "Trickle[5000]"}), {});
    EXPECT_EQ(together.Wait(), 0);
    EXPECT_EQ(together.Screen().find(" rows"), std::string::npos);
    // The second column is half the row's number, so this is the last of the 5000 rows and the
    // output came through to its end.
    EXPECT_NE(together.Screen().find("row 5000,2500,"), std::string::npos);
}

// Presses Ctrl-C one to three times against a program that ignores none, one or two of the
// messages sent to it, so that each case stops at a different step. An abort that is answered lets
// the next -e run and the status is 0; both harder ends give 128 + SIGINT, which is 130.
TEST(MinikernelAtATerminal, CtrlCAbortsThenEndsThenKillsTheProgram) {
    const char* notes[] = {"aborted; minikernel_scripted_program still reads its data set to the end",
                           "was asked to end; a third Ctrl-C kills it", "was killed"};
    const struct {
        int ignored;  // the messages the program takes no notice of
        int presses;
        int status;
    } cases[] = {{0, 1, 0}, {1, 2, 128 + SIGINT}, {2, 3, 128 + SIGINT}};
    for (const auto& c : cases) {
        // Declared before the run and so destroyed after it: the folder must outlive the processes
        // that have it as TMPDIR.
        const SocketFolder sockets;
        Streams streams;
        streams.environment = {sockets.Setting()};
        TerminalRun run(MinikernelPath(),
                        ScriptedSession({"-e", "Hang[" + std::to_string(c.ignored) + "]", "-e", "Table[0]"}), streams);
        // The message shows that the call has reached the program; a Ctrl-C before that would have
        // no call to abort.
        ASSERT_TRUE(run.WaitFor("Veldrin::waiting: waiting for messages")) << run.Screen();
        for (int press = 0; press < c.presses; ++press) {
            run.Type("\x03");
            // Waits for the note of this press before the next one, so that two presses cannot run
            // together and each takes effect as its own step.
            ASSERT_TRUE(run.WaitFor(notes[press])) << run.Screen();
        }
        EXPECT_EQ(run.Wait(), c.status) << run.Screen();
        // Only an abort the program answers leaves the session going.
        EXPECT_EQ(run.Screen().find("$Aborted") != std::string::npos, c.presses == 1) << run.Screen();
        // The table is the answer to the second -e, which is evaluated only if the session went on
        // after the abort.
        EXPECT_EQ(run.Screen().find("{{\"name\"") != std::string::npos, c.presses == 1) << run.Screen();
        EXPECT_TRUE(sockets.Empty());
        EXPECT_EQ(sockets.ProcessesLeft(), 0);
    }
}

constexpr const char* kAbortNote = "minikernel: Ctrl-C: aborted; minikernel_scripted_program still reads";
constexpr const char* kEndNote = "minikernel_scripted_program was asked to end; a third Ctrl-C kills it";

// Types an input at the prompt In[number] and waits for the prompt after it.
void Enter(TerminalRun& run, const std::string& line, int number) {
    // The mark is taken before typing, so a prompt from earlier cannot satisfy the wait. number is
    // the prompt the line is typed at: Enter(run, "x = 7", 1) waits for In[2]. A failed wait is
    // recorded and leaves Enter, not the test that called it.
    const std::size_t from = run.Screen().size();
    run.Type(line + "\r");
    ASSERT_TRUE(run.WaitFor("In[" + std::to_string(number + 1) + "]:= ", from)) << run.Screen();
}

TEST(MinikernelAtATerminal, CtrlCAbortsTheEvaluationAndTheSessionKeepsItsValues) {
    const SocketFolder sockets;
    Streams streams;
    streams.environment = {sockets.Setting()};
    TerminalRun run(MinikernelPath(), ScriptedSession({}), streams);
    ASSERT_TRUE(run.WaitFor("In[1]:= ")) << run.Screen();
    Enter(run, "x = 7", 1);
    // The program answers in full after the abort, as Veldrin does: the answer is dropped and d stays unassigned.
    std::size_t from = run.Screen().size();
    run.Type("d = Hang[3]\r");
    ASSERT_TRUE(run.WaitFor("Veldrin::waiting", from)) << run.Screen();
    run.Type("\x03");
    ASSERT_TRUE(run.WaitFor(kAbortNote, from)) << run.Screen();
    ASSERT_TRUE(run.WaitFor("Out[2]= $Aborted", from)) << run.Screen();
    ASSERT_TRUE(run.WaitFor("In[3]:= ", from)) << run.Screen();
    Enter(run, "d", 3);
    // A symbol without a value evaluates to its own name. The \r closes the match, so that a
    // longer result starting with d would not pass.
    EXPECT_NE(run.Screen().find("Out[3]= d\r"), std::string::npos) << run.Screen();
    // The presses count afresh with each input: one press again only aborts.
    from = run.Screen().size();
    run.Type("Hang[0]\r");
    ASSERT_TRUE(run.WaitFor("Veldrin::waiting", from)) << run.Screen();
    run.Type("\x03");
    // from was moved past the first $Aborted, and the number 4 ties this one to the second call as
    // well.
    ASSERT_TRUE(run.WaitFor("Out[4]= $Aborted", from)) << run.Screen();
    ASSERT_TRUE(run.WaitFor("In[5]:= ", from)) << run.Screen();
    Enter(run, "x", 5);
    EXPECT_NE(run.Screen().find("Out[5]= 7"), std::string::npos) << run.Screen();
    // No table may appear anywhere in the session: the answers that came after the aborts were
    // dropped, not printed late.
    EXPECT_EQ(run.Screen().find("{{\"name\""), std::string::npos) << run.Screen();
    EXPECT_EQ(run.Screen().find("was asked to end"), std::string::npos) << run.Screen();
    run.Type("Quit[]\r");
    EXPECT_EQ(run.Wait(), 0) << run.Screen();
    EXPECT_TRUE(sockets.Empty());
    EXPECT_EQ(sockets.ProcessesLeft(), 0);
}

TEST(MinikernelAtATerminal, CtrlCTwiceEndsTheProgramNotTheSessionAndTheNextCallStartsItAgain) {
    // With one message ignored, the second press ends the program; with two, it takes the third,
    // and the note then names signal 9, SIGKILL. The first text is the beginning of the second, so
    // the first case does not check how the program ended.
    const struct {
        int ignored;  // the messages the program takes no notice of
        int presses;
        const char* ended;
    } cases[] = {{1, 2, "minikernel: minikernel_scripted_program has ended"},
                 {2, 3, "minikernel: minikernel_scripted_program has ended (it was killed by signal 9)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.presses);
        const SocketFolder sockets;
        Streams streams;
        streams.environment = {sockets.Setting()};
        TerminalRun run(MinikernelPath(), ScriptedSession({}), streams);
        ASSERT_TRUE(run.WaitFor("In[1]:= ")) << run.Screen();
        Enter(run, "x = 7", 1);
        const std::size_t from = run.Screen().size();
        run.Type("Hang[" + std::to_string(c.ignored) + "]\r");
        ASSERT_TRUE(run.WaitFor("Veldrin::waiting", from)) << run.Screen();
        // Indexed by the press: two presses use the first two notes, three use them all.
        const char* notes[] = {kAbortNote, kEndNote, "minikernel_scripted_program was killed"};
        for (int press = 0; press < c.presses; ++press) {
            run.Type("\x03");
            ASSERT_TRUE(run.WaitFor(notes[press], from)) << run.Screen();
        }
        ASSERT_TRUE(run.WaitFor(c.ended, from)) << run.Screen();
        ASSERT_TRUE(run.WaitFor("Out[2]= $Aborted", from)) << run.Screen();
        ASSERT_TRUE(run.WaitFor("In[3]:= ", from)) << run.Screen();
        // Only the minikernel is left.
        EXPECT_EQ(sockets.ProcessesLeft(), 1);
        // Table[1] needs the program, so an answer here shows that a new one was started. x is
        // held by the session itself and must have outlived the old program.
        Enter(run, "Table[1]", 3);
        EXPECT_NE(run.Screen().find("Out[3]= {{\"name\", \"half\", \"note\"}, {\"row 1\"", from), std::string::npos)
            << run.Screen();
        Enter(run, "x", 4);
        EXPECT_NE(run.Screen().find("Out[4]= 7", from), std::string::npos) << run.Screen();
        run.Type("Quit[]\r");
        EXPECT_EQ(run.Wait(), 0) << run.Screen();
        EXPECT_TRUE(sockets.Empty());
        EXPECT_EQ(sockets.ProcessesLeft(), 0);
    }
}

// Stops two kinds of printing, an answer still arriving from the program and a value the session
// already holds, and then checks that neither press counts towards ending the program during a
// later call.
TEST(MinikernelAtATerminal, CtrlCStopsTheResultThatPrints) {
    // In CSV, since InputForm holds a long result and prints only its ends on a terminal.
    TerminalRun run(MinikernelPath(), ScriptedSession({"--format", "csv"}), {});
    ASSERT_TRUE(run.WaitFor("In[1]:= ")) << run.Screen();
    // An answer that prints as it arrives.
    std::size_t from = run.Screen().size();
    run.Type("Trickle[100000]\r");
    // Row 10, whose half is 5, shows that printing is under way with most of the 100000 rows still
    // to come.
    ASSERT_TRUE(run.WaitFor("row 10,5,", from)) << run.Screen();
    run.Type("\x03");
    // The newline before it asks for $Aborted at the start of a line, not glued to a row that was
    // cut in the middle.
    ASSERT_TRUE(run.WaitFor("\n$Aborted", from)) << run.Screen();
    ASSERT_TRUE(run.WaitFor("In[2]:= ", from)) << run.Screen();
    // A value that prints from the session.
    Enter(run, "t = Table[100000];", 2);
    // The first printing has put row 10 on the screen already, so the search must start behind it.
    // The assignment above ends in a semicolon and prints nothing itself.
    from = run.Screen().size();
    run.Type("t\r");
    ASSERT_TRUE(run.WaitFor("row 10,5,", from)) << run.Screen();
    run.Type("\x03");
    ASSERT_TRUE(run.WaitFor("minikernel: Ctrl-C: the printing was stopped", from)) << run.Screen();
    ASSERT_TRUE(run.WaitFor("\n$Aborted", from)) << run.Screen();
    ASSERT_TRUE(run.WaitFor("In[4]:= ", from)) << run.Screen();
    EXPECT_EQ(run.Screen().find("\"row 99999\""), std::string::npos);
    // The press stopped the printing and counts no more.
    from = run.Screen().size();
    run.Type("Hang[0]\r");
    ASSERT_TRUE(run.WaitFor("Veldrin::waiting", from)) << run.Screen();
    run.Type("\x03");
    ASSERT_TRUE(run.WaitFor("\n$Aborted", from)) << run.Screen();
    ASSERT_TRUE(run.WaitFor("In[5]:= ", from)) << run.Screen();
    EXPECT_EQ(run.Screen().find("was asked to end"), std::string::npos) << run.Screen();
    run.Type("Quit[]\r");
    EXPECT_EQ(run.Wait(), 0) << run.Screen();
}

// Aborts one import of a million rows with a single press and ends another with two, then runs a
// small one in the same session. The inputs are numbered 1 to 4: the assignment, d, the second
// large import and the small one.
TEST(MinikernelAtATerminal, CtrlCAbortsThenEndsALargeImportAndTheSessionGoesOn) {
    const SocketFolder sockets;
    const ScratchFolder folder;
    const std::filesystem::path big = folder.path() / "rows.sas7bdat";
    const std::filesystem::path small = folder.path() / "few.sas7bdat";
    ASSERT_EQ(RunProgram(VELDRIN_SASGEN, {"--bench", "1000000", big.string()}).exitCode, 0);
    ASSERT_EQ(RunProgram(VELDRIN_SASGEN, {"--bench", "2", small.string()}).exitCode, 0);
    // Results to a file, so that the bar shows when the answer streams.
    Streams streams{true, false, true, 100, {sockets.Setting()}};
    TerminalRun run(MinikernelPath(), {"--", VeldrinPath()}, streams);
    ASSERT_TRUE(run.WaitFor("In[1]:= ")) << run.Screen();
    std::size_t from = run.Screen().size();
    run.Type("d = " + VeldrinCallOf(WindowsPathOf(big)) + "\r");
    // The bar with its total shows that rows are arriving, so the press falls in the middle of the
    // answer.
    ASSERT_TRUE(run.WaitFor(" of 1,000,000 rows", from)) << run.Screen();
    run.Type("\x03");
    ASSERT_TRUE(run.WaitFor("veldrin still reads its data set to the end, and the answer is dropped", from))
        << run.Screen();
    // More patience than the default, since the aborted import still reads its million rows before
    // the prompt comes back.
    ASSERT_TRUE(run.WaitFor("In[2]:= ", from, std::chrono::seconds(120))) << run.Screen();
    Enter(run, "d", 2);
    from = run.Screen().size();
    run.Type(VeldrinCallOf(WindowsPathOf(big)) + "\r");
    ASSERT_TRUE(run.WaitFor(" of 1,000,000 rows", from)) << run.Screen();
    run.Type("\x03");
    // Waits for the part of the first note that offers the second press, so the press that follows
    // is taken as the second one.
    ASSERT_TRUE(run.WaitFor("a second Ctrl-C ends veldrin at once", from)) << run.Screen();
    run.Type("\x03");
    ASSERT_TRUE(run.WaitFor("minikernel: veldrin has ended", from)) << run.Screen();
    ASSERT_TRUE(run.WaitFor("In[4]:= ", from)) << run.Screen();
    // The one process left is the minikernel, which has the same TMPDIR; veldrin is gone and is
    // started again by the next call.
    EXPECT_EQ(sockets.ProcessesLeft(), 1);
    Enter(run, VeldrinCallOf(WindowsPathOf(small)), 4);
    run.Type("Quit[]\r");
    EXPECT_EQ(run.Wait(), 0) << run.Screen();
    // The results went to a file, so they are checked once the process has ended. There is one for
    // each of the four inputs and none for Quit[]; the d in second place shows that the aborted
    // assignment gave it no value.
    const std::vector<std::string> results = ResultLines(run.Output());
    ASSERT_EQ(results.size(), 4u) << run.Output().substr(0, 500);
    EXPECT_EQ(results[0], "$Aborted");
    EXPECT_EQ(results[1], "d");
    EXPECT_EQ(results[2], "$Aborted");
    EXPECT_EQ(results[3].rfind("{{\"ID\", \"PRICE\"", 0), 0u) << results[3];
    EXPECT_TRUE(sockets.Empty());
    EXPECT_EQ(sockets.ProcessesLeft(), 0);
}

TEST(MinikernelAtATerminal, CtrlCTwiceEndsALargeImportAndLeavesNothingBehind) {
    const SocketFolder sockets;
    const ScratchFolder folder;
    const std::filesystem::path data = folder.path() / "rows.sas7bdat";
    ASSERT_EQ(RunProgram(VELDRIN_SASGEN, {"--bench", "500000", data.string()}).exitCode, 0);
    // Input is /dev/null here, but the terminal is still the controlling one, so the typed Ctrl-C
    // arrives as a signal.
    Streams streams{false, false, true, 100, {sockets.Setting()}};
    TerminalRun run(MinikernelPath(),
                    {"--format", "csv", "-e", VeldrinCallOf(WindowsPathOf(data)), "--", VeldrinPath()}, streams);
    ASSERT_TRUE(run.WaitFor(" of 500,000 rows")) << run.Screen();
    run.Type("\x03");
    ASSERT_TRUE(run.WaitFor("a second Ctrl-C ends veldrin at once")) << run.Screen();
    run.Type("\x03");
    // With no session to go back to, the second press ends the minikernel as well, with 130.
    EXPECT_EQ(run.Wait(), 128 + SIGINT) << run.Screen();
    // Rows were already arriving when the presses came, yet no part of the unfinished answer may
    // be in the file.
    EXPECT_EQ(run.Output(), "");
    EXPECT_TRUE(sockets.Empty());
    EXPECT_EQ(sockets.ProcessesLeft(), 0);
}

}  // namespace
}  // namespace veldrin::testing
