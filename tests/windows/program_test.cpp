// The program under Wine as a process: its failures, its status window, how
// it ends, and a Shift-JIS path; the kernel's end is the native link library.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "child_process.h"
#include "mathlink.h"
#include "scratch_folder.h"
#include "wine_session.h"

// Drives the Windows build from outside, as a separate process under Wine. Tests that need the
// kernel's end of the link in their own hands use LinkedProgram, which listens, starts the program
// and lets the test send a message or drop the link. The others hand whole calls to
// testing::RunCalls, or a helper program to RunUnderWine, and judge exit codes, printed answers
// and the Veldrin:: lines on standard error. The fixture skips each test when there is no Windows
// build and gives each one its own scratch folder.
extern char** environ;

namespace veldrin::windows_testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The kernel's end of a TCP link, listening on loopback, and the program under
// Wine connected to it.
class LinkedProgram {
  public:
    // The link must be open and listening before the program starts, because the name to connect
    // to is known only then. If opening fails, pid_ stays 0 as well, so Connected() answers false
    // without touching the null link.
    LinkedProgram() {
        environment_ = MLInitialize(nullptr);
        char arg0[] = "kernel", mode[] = "-linkmode", listen[] = "listen", protocol[] = "-linkprotocol",
             tcp[] = "TCPIP";
        char* words[] = {arg0, mode, listen, protocol, tcp};
        int error = 0;
        link_ = MLOpenArgcArgv(environment_, 5, words, &error);
        if (link_ == nullptr) {
            return;
        }
        name_ = MLName(link_);
        std::string launcher = VeldrinUnderWine();
        std::vector<std::string> argv = {launcher, "-linkmode", "connect", "-linkprotocol",
                                         "TCPIP",  "-linkname", name_};
        // These pointers lead into the strings of argv, which must stay alive and unchanged until
        // posix_spawn has returned.
        std::vector<char*> pointers;
        for (std::string& word : argv) {
            pointers.push_back(word.data());
        }
        pointers.push_back(nullptr);
        // posix_spawn returns an error number instead of setting errno, and after a failure the
        // pid it was given is unspecified; 0 then marks that there is no process to wait for.
        if (posix_spawn(&pid_, launcher.c_str(), nullptr, nullptr, pointers.data(), environ) != 0) {
            pid_ = 0;
        }
    }
    // Exit() leaves pid_ at 0 and CloseLink() leaves link_ null, so whatever a test has already
    // given up is not released a second time. The environment goes last, after the link that was
    // opened in it.
    ~LinkedProgram() {
        if (pid_ != 0) {
            testing::WaitOrKill(pid_, 1);
        }
        if (link_ != nullptr) {
            MLClose(link_);
        }
        MLDeinitialize(environment_);
    }
    LinkedProgram(const LinkedProgram&) = delete;
    LinkedProgram& operator=(const LinkedProgram&) = delete;

    // Connected once the program greeted; its install exchange then waits unread.
    bool Connected() { return pid_ != 0 && MLConnect(link_) != 0; }
    MLINK Link() const { return link_; }
    // As a kernel that goes away without a terminate message.
    void CloseLink() { MLClose(std::exchange(link_, nullptr)); }
    const std::string& Name() const { return name_; }
    // Takes the pid out of the object so that the destructor does not wait for a process already
    // reaped. Call it once: a second call would pass 0 on as the pid.
    std::optional<int> Exit() { return testing::WaitOrKill(std::exchange(pid_, 0), 30); }

  private:
    MLENV environment_ = nullptr;
    MLINK link_ = nullptr;
    std::string name_;
    pid_t pid_ = 0;
};

class WindowsProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test's body from running, so the tests need no check of
        // their own.
        if (WindowsBuild().empty()) {
            GTEST_SKIP() << "no Windows build: make test-windows runs these with VELDRIN_WINDOWS_BUILD set";
        }
    }
    testing::ScratchFolder scratch_;
};

TEST_F(WindowsProgram, EachFailureHasItsOneMessageAndTheProgramServesOn) {
    const fs::path root = scratch_.path();
    fs::copy_file(testing::ExampleDataSet(), root / "cars.sas7bdat");
    // The bare name x.sas7bdat below must be refused as a path even though this file exists in the
    // session's folder.
    fs::copy_file(testing::ExampleDataSet(), root / "x.sas7bdat");
    std::ofstream(root / "x.txt") << "not a data set";
    std::ofstream(root / "notsas.sas7bdat") << "not a data set either";
    const std::string z = testing::WindowsPathOf(root) + "\\";
    const struct {
        std::string path;
        std::string message;  // empty: the call answers the data set
    } cases[] = {
        {z + "nothere.sas7bdat", "Veldrin::fileDNE: The file specified does not exist."},
        {z + "x.txt", "Veldrin::unrecognizedFileType: Unrecognized file type."},
        {"x.sas7bdat", "Veldrin::unableToParsePath: Unable to parse file path."},
        {z + "notsas.sas7bdat", "Veldrin::unableToOpenSASDS: Unable to open SAS data set."},
        {z + "CARS.SAS7BDAT", ""},
    };
    std::vector<std::string> calls;
    std::vector<std::string> messages;
    for (const auto& c : cases) {
        calls.push_back(testing::VeldrinCallOf(c.path));
        if (!c.message.empty()) {
            messages.push_back(c.message);
        }
    }
    testing::SessionSettings settings = WineSession("C.UTF-8", 1252);
    settings.folder = root;
    const testing::ProgramRun run = testing::RunCalls(settings, calls);
    // Four of the five calls answer $Failed, which makes the session's exit code 3.
    ASSERT_EQ(run.exitCode, 3) << run.err;
    const std::vector<std::string> results = testing::ResultLines(run.out);
    ASSERT_EQ(results.size(), std::size(cases)) << run.out;
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (cases[i].message.empty()) {
            EXPECT_TRUE(results[i].starts_with("{{\"MAKE\", \"MODEL\"")) << cases[i].path << ": " << results[i];
        } else {
            EXPECT_EQ(results[i], "$Failed") << cases[i].path;
        }
    }
    // The whole list is compared in order, so a missing, repeated or extra message fails here even
    // when each result is right.
    EXPECT_EQ(testing::LinesStartingWith(run.err, "Veldrin::"), messages) << run.err;
}

// The link stays open throughout, so the exit code 0 comes from closing the window; a lost link
// ends with 1, as the next test shows.
TEST_F(WindowsProgram, StatusWindowIsMinimisedTitledWithTheLinkAndClosingItEndsWithZero) {
    LinkedProgram program;
    ASSERT_TRUE(program.Connected());
    const testing::ProgramRun probe = RunUnderWine("window_probe.exe", {"close"});
    EXPECT_EQ(probe.out, "title veldrin(" + program.Name() + ")\nminimised 1\nafter restore minimised 1\nclosed\n")
        << probe.err;
    EXPECT_EQ(program.Exit(), 0);
}

TEST_F(WindowsProgram, TerminateEndsWithZeroAndAClosedLinkWithOne) {
    // Each pass starts a program of its own, since either way of ending is final.
    for (const bool terminate : {true, false}) {
        SCOPED_TRACE(terminate ? "terminate message" : "link closed");
        LinkedProgram program;
        ASSERT_TRUE(program.Connected());
        if (terminate) {
            ASSERT_TRUE(MLPutMessage(program.Link(), MLTerminateMessage));
        } else {
            program.CloseLink();
        }
        EXPECT_EQ(program.Exit(), terminate ? 0 : 1);
    }
}

TEST_F(WindowsProgram, HiddenStartExitsOneWithoutConnecting) {
    // A plain socket is enough here, because the test only asks whether anyone tried to connect.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t length = sizeof address;
    // The port was left at 0, so the system chose a free one at bind; this reads it back for the
    // link name.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string port = std::to_string(ntohs(address.sin_port));

    const testing::ProgramRun run = RunUnderWine(
        "hidden_start.exe", {"veldrin.exe", "-linkmode", "connect", "-linkprotocol", "TCPIP", "-linkname", port});
    EXPECT_EQ(run.out, "exit code 1\n") << run.err;
    pollfd pending{listener, POLLIN, 0};
    // A connection would wait in the backlog and make the listener readable even without an
    // accept. No waiting time is needed, as hidden_start has by then reported the program's exit.
    EXPECT_EQ(poll(&pending, 1, 0), 0) << "a hidden start must not connect";
    close(listener);
}

TEST_F(WindowsProgram, TerminateInterruptAndAbortDuringALargeAnswer) {
    const fs::path big = scratch_.path() / "big.sas7bdat";
    const std::string sasgen = (fs::path(testing::MinikernelPath()).parent_path() / "sasgen").string();
    ASSERT_EQ(testing::RunProgram(sasgen, {"--bench", "200000", big.string()}).exitCode, 0);
    const std::string missing = testing::VeldrinCallOf(testing::WindowsPathOf(scratch_.path() / "missing.sas7bdat"));
    for (const char* message : {"terminate", "interrupt", "abort"}) {
        SCOPED_TRACE(message);
        const bool terminate = std::string(message) == "terminate";
        testing::SessionSettings settings = WineSession("C.UTF-8", 1252);
        settings.options.insert(settings.options.end(), {"--format", "none", "-m", message});
        std::vector<std::string> calls = {testing::VeldrinCallOf(testing::WindowsPathOf(big))};
        // After an interrupt or abort the program serves on, and the flag is forgotten.
        if (!terminate) {
            // The call for the missing file shows that the flag is gone: it must fail with its own
            // message instead of being cut short like the call before it.
            calls.push_back(missing);
        }
        const testing::ProgramRun run = testing::RunCalls(settings, calls);
        if (terminate) {
            // Terminate ends the program's writes: the answer may stop short, and
            // minikernel then reports the cut link, but the program ends with 0.
            EXPECT_TRUE(run.exitCode == 0 || run.err.find("exited with code 0") != std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.exitCode, 3) << run.err;
            const std::vector<std::string> reports = testing::LinesStartingWith(run.err, "Veldrin::");
            ASSERT_FALSE(reports.empty()) << run.err;
            // Only the last report is fixed, as the interrupted call may have left reports of its
            // own before it.
            EXPECT_EQ(reports.back(), "Veldrin::fileDNE: The file specified does not exist.");
        }
    }
}

TEST_F(WindowsProgram, ShiftJisDirectoryIsNotSplitInsideItsLastCharacter) {
    // grep compares whole lines without regard to case, and the shell's status is 0 only if the
    // locale is listed.
    if (std::system("locale -a 2>/dev/null | grep -qix ja_JP.utf8") != 0) {
        GTEST_SKIP() << "no ja_JP.UTF-8 locale, under which Wine reads host names as UTF-8 "
                        "(scripts/install-windows-deps makes it)";
    }
    // 表 is 0x95 0x5C in Shift-JIS: its second byte is a backslash's. On the
    // host its name is UTF-8, as Wine reads names under a UTF-8 locale.
    fs::create_directory(scratch_.path() / "\xE8\xA1\xA8");
    fs::copy_file(testing::ExampleDataSet(), scratch_.path() / "\xE8\xA1\xA8" / "cars.sas7bdat");
    // Typed in Shift-JIS as it stands: the kernel reads 0x95 0x5C as one character.
    std::string call = "Veldrin[\"";
    // Inside the quoted string of the call a backslash is written twice, so each one of the
    // folder's path is doubled.
    for (const char c : testing::WindowsPathOf(scratch_.path())) {
        call += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    // The separators are doubled but the 0x5C after 0x95 is not, as it belongs to the character. A
    // program that split the path at that byte would look for a folder named by a lone 0x95.
    call += "\\\\\x95\x5C\\\\cars.sas7bdat\"]";
    const testing::ProgramRun run = testing::RunCalls(WineSession("ja_JP.UTF-8", 932), {call});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("{{\"MAKE\", \"MODEL\"")) << run.out << run.err;
}

}  // namespace
}  // namespace veldrin::windows_testing
