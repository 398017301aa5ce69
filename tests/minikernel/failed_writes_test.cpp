// No failed write passes for success: a full disk, a closed standard output
// or error end the session with status 1 and say what failed; a reader that
// goes away (`| head`) ends it at once and quietly, as it ends a shell tool,
// and the program with it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>

#include "child_process.h"
#include "file_contents.h"
#include "kernel_calls.h"
#include "program_run.h"
#include "scratch_folder.h"
#include "socket_folder.h"

extern char** environ;

namespace veldrin::testing {
namespace {

// minikernel ARGUMENTS -- the scripted program, its streams redirected as a shell redirects them.
ProgramRun RunRedirected(const std::string& redirection, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"-c", "exec \"$0\" \"$@\" " + redirection, MinikernelPath()});
    arguments.insert(arguments.end(), {"--", VELDRIN_SCRIPTED_PROGRAM});
    return RunProgram("/bin/sh", arguments);
}

TEST(MinikernelFailedWrites, AFailedWriteEndsTheSessionWithStatusOneAndSaysWhatFailed) {
    const struct {
        const char* redirection;
        const char* format;
        const char* input;
        // On standard error; empty where standard error is what failed.
        const char* said;
    } cases[] = {
        // The buffer fills in the middle of the answer.
        {">/dev/full", "csv", "Table[100000]",
         "minikernel: standard output could not be written (No space left on device) while printing the answer to "
         "Table[100000]; " VELDRIN_SCRIPTED_PROGRAM " exited with code 0\n"},
        {">&-", "json", "Table[100000]",
         "minikernel: standard output could not be written (Bad file descriptor) while printing the answer to "
         "Table[100000]; " VELDRIN_SCRIPTED_PROGRAM " exited with code 0\n"},
        // The answer fits in the buffer; its line end is the write that fails.
        {">/dev/full", "input", "Table[1]",
         "minikernel: standard output could not be written (No space left on device) while printing the answer to "
         "Table[1]; " VELDRIN_SCRIPTED_PROGRAM " exited with code 0\n"},
        // No call at all.
        {">/dev/full", "input", "\"a text\"",
         "minikernel: standard output could not be written (No space left on device); " VELDRIN_SCRIPTED_PROGRAM
         " exited with code 0\n"},
        // The program's message cannot be shown.
        {"2>/dev/full", "input", "Abandon[10]", ""},
        {"2>&-", "input", "Abandon[10]", ""},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunRedirected(c.redirection, {"--format", c.format, "-e", c.input, "-e", "Table[1]"});
        EXPECT_EQ(run.exitCode, 1) << c.redirection << " " << c.input << ": " << run.err;
        EXPECT_EQ(run.err, c.said) << c.redirection << " " << c.input;
    }
}

// A tmpfs of 1 MiB, mounted where the test may mount.
class SmallFilesystem {
  public:
    SmallFilesystem() {
        mounted_ = geteuid() == 0 && mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, "size=1m") == 0;
    }
    ~SmallFilesystem() {
        if (mounted_) {
            umount2(folder_.path().c_str(), MNT_DETACH);
        }
    }
    SmallFilesystem(const SmallFilesystem&) = delete;
    SmallFilesystem& operator=(const SmallFilesystem&) = delete;

    bool Mounted() const { return mounted_; }
    std::filesystem::path File(const char* name) const { return folder_.path() / name; }

  private:
    ScratchFolder folder_;
    bool mounted_ = false;
};

TEST(MinikernelFailedWrites, AFullDiskKeepsOnlyTheAnswersThatWereWrittenWhole) {
    const SmallFilesystem disk;
    if (!disk.Mounted()) {
        GTEST_SKIP() << "a 1 MiB tmpfs to fill needs root, and a mount this process may make";
    }
    const std::string file = disk.File("table.csv").string();
    const ProgramRun run = RunRedirected(
        ">'" + file + "'", {"--format", "csv", "-e", "Table[1]", "-e", "Table[100000]", "-e", "Table[1]"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("standard output could not be written (No space left on device) while printing the "
                           "answer to Table[100000]"),
              std::string::npos)
        << run.err;
    const std::string kept = ReadFileText(file);
    EXPECT_TRUE(kept == "name,half,note\nrow 1,0.5,\"say \"\"odd\"\", then go on\"\n")
        << kept.size() << " bytes: " << kept.substr(0, 200);
}

struct LeftReader {
    std::optional<int> exitCode;
    std::string err;
};

// minikernel ARGUMENTS -- veldrin with standard output into a pipe whose reader
// takes a few bytes and leaves, as `| head -c 1000` does. The minikernel starts
// with SIGPIPE ignored or at its default, as its parent leaves it.
LeftReader RunIntoReaderThatLeaves(const std::vector<std::string>& arguments, bool pipeSignalIgnored,
                                   const std::string& environmentSetting) {
    const ScratchFolder folder;
    const std::string errFile = (folder.path() / "err").string();
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaulted;
    sigemptyset(&defaulted);
    if (!pipeSignalIgnored) {
        sigaddset(&defaulted, SIGPIPE);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaulted);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<std::string> words = {MinikernelPath()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    words.insert(words.end(), {"--", VeldrinPath()});
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment = {environmentSetting};
    for (char** variable = environ; *variable != nullptr; ++variable) {
        environment.emplace_back(*variable);
    }
    std::vector<char*> envp;
    for (std::string& word : environment) {
        envp.push_back(word.data());
    }
    envp.push_back(nullptr);
    // An ignored signal stays ignored across exec.
    struct sigaction before {};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, pipeSignalIgnored ? &ignore : nullptr, &before);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    sigaction(SIGPIPE, &before, nullptr);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(pipeFds[1]);
    LeftReader left;
    if (spawned == 0) {
        char head[1000];
        std::size_t got = 0;
        while (got < sizeof head) {
            const ssize_t n = read(pipeFds[0], head + got, sizeof head - got);
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        close(pipeFds[0]);
        left.exitCode = WaitOrKill(pid, 120);
    } else {
        close(pipeFds[0]);
    }
    left.err = ReadFileText(errFile);
    return left;
}

TEST(MinikernelFailedWrites, AReaderThatGoesAwayEndsTheImportAndTheProgram) {
    const ScratchFolder folder;
    const std::filesystem::path data = folder.path() / "rows.sas7bdat";
    ASSERT_EQ(RunProgram(VELDRIN_SASGEN, {"--bench", "200000", data.string()}).exitCode, 0);
    const std::vector<std::string> arguments = {"--format", "csv", "-e", VeldrinCallOf(WindowsPathOf(data))};
    {
        // As a shell tool: ended by SIGPIPE, without a word.
        const SocketFolder sockets;
        const LeftReader left = RunIntoReaderThatLeaves(arguments, false, sockets.Setting());
        EXPECT_EQ(left.exitCode, 128 + SIGPIPE) << left.err;
        EXPECT_EQ(left.err, "");
        EXPECT_TRUE(sockets.Empty());
        EXPECT_EQ(sockets.ProcessesLeft(), 0);
    }
    {
        // Where SIGPIPE was ignored, a write that failed like any other.
        const SocketFolder sockets;
        const LeftReader left = RunIntoReaderThatLeaves(arguments, true, sockets.Setting());
        EXPECT_EQ(left.exitCode, 1) << left.err;
        EXPECT_TRUE(
            left.err.starts_with("minikernel: standard output could not be written (Broken pipe) while "
                                 "printing the answer to Veldrin["))
            << left.err;
        EXPECT_TRUE(sockets.Empty());
        EXPECT_EQ(sockets.ProcessesLeft(), 0);
    }
}

}  // namespace
}  // namespace veldrin::testing
