// The program as a process: started by this test, which plays the kernel's end of a real
// link over a local socket.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "file_contents.h"
#include "mathlink.h"
#include "scratch_folder.h"

namespace {

using veldrin::testing::ReadFileText;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kVeldrinPath = VELDRIN_PATH;

// veldrin with these words and environment settings; its standard error goes to errorFile,
// its standard output to outputFile.
pid_t StartVeldrin(std::vector<std::string> words, std::vector<std::string> settings, const std::string& errorFile,
                   const std::string& outputFile = "/dev/null") {
    words.insert(words.begin(), kVeldrinPath);
    const pid_t pid = veldrin::testing::StartProgram(words, settings, outputFile, errorFile);
    return pid > 0 ? pid : 0;
}

// What ps shows: the argument area, its trailing NULs dropped.
std::string CommandLineShown(pid_t pid) {
    std::string cmdline = ReadFileText("/proc/" + std::to_string(pid) + "/cmdline");
    return cmdline.substr(0, cmdline.find('\0'));
}

std::string CommandName(pid_t pid) {
    std::string comm = ReadFileText("/proc/" + std::to_string(pid) + "/comm");
    return comm.substr(0, comm.find('\n'));
}

// Whether the command's output (process ids) lists pid.
bool ListsPid(const std::string& command, pid_t pid) {
    FILE* output = popen((command + " 2>&1").c_str(), "r");
    if (output == nullptr) {
        return false;
    }
    std::string listed;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, output) != nullptr) {
        listed += buffer;
    }
    pclose(output);
    std::istringstream words(listed);
    for (std::string word; words >> word;) {
        if (word == std::to_string(pid)) {
            return true;
        }
    }
    return false;
}

TEST(VeldrinProcess, HiddenStartExitsOneAtOnceWithoutOpeningTheLink) {
    const veldrin::testing::ScratchFolder folder;
    const std::string directory = folder.path().string();
    // A bare socket stands in for the kernel, so that even an attempt to connect shows.
    std::string socketPath = directory + "/kernel";
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);

    for (const char* hidden : {"STARTUPINFO_SHOWWINDOW=SW_HIDE", "STARTUPINFO_SHOWWINDOW=0"}) {
        pid_t pid = StartVeldrin({"-linkmode", "connect", "-linkprotocol", "LocalSocket", "-linkname", socketPath},
                                 {hidden}, directory + "/stderr");
        ASSERT_NE(pid, 0);
        EXPECT_EQ(veldrin::testing::WaitOrKill(pid, 2), 1) << hidden;
        pollfd pending{listener, POLLIN, 0};
        EXPECT_EQ(poll(&pending, 1, 0), 0) << "a hidden start must not connect";
        EXPECT_EQ(ReadFileText(directory + "/stderr"), "");
    }
    close(listener);
}

// A person who starts the program by hand learns how a kernel starts it; words that a
// kernel could have given go to the link library, which says what is wrong with them.
TEST(VeldrinProcess, AStartByHandShowsHowToStartItAndOtherWordsGoToTheLinkLibrary) {
    struct Case {
        std::vector<std::string> words;
        int exitCode;
        bool onStandardOutput;  // else on standard error
        std::string says;
    };
    const std::string kernel = kVeldrinPath.substr(0, kVeldrinPath.rfind('/') + 1) + "minikernel";
    const std::string usage = kernel + " -- " + kVeldrinPath + "\n";
    const std::vector<Case> cases{
        {{}, 2, false, usage},
        {{"--help"}, 0, true, usage},
        {{"-h"}, 0, true, usage},
        {{"--bogus"}, 1, false, "unknown link option \"--bogus\""},
        {{"-linkname", "--help"}, 1, false, "-linkmode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const veldrin::testing::ScratchFolder folder;
        const std::string directory = folder.path().string();
        pid_t pid = StartVeldrin(c.words, {}, directory + "/stderr", directory + "/stdout");
        ASSERT_NE(pid, 0);
        EXPECT_EQ(veldrin::testing::WaitOrKill(pid, 5), c.exitCode);
        const std::string out = ReadFileText(directory + "/stdout");
        const std::string err = ReadFileText(directory + "/stderr");
        EXPECT_NE((c.onStandardOutput ? out : err).find(c.says), std::string::npos) << "out: " << out << "err: " << err;
        EXPECT_EQ(c.onStandardOutput ? err : out, "");
    }
}

// The kernel's end: listens, and is greeted by the program.
struct KernelEnd {
    explicit KernelEnd(std::string name) {
        std::string words[] = {"-linkmode", "listen", "-linkprotocol", "LocalSocket", "-linkname", name};
        char* argv[6];
        for (int i = 0; i < 6; ++i) {
            argv[i] = words[i].data();
        }
        int error = 0;
        link = MLOpenArgcArgv(environment, 6, argv, &error);
    }
    ~KernelEnd() {
        if (link != nullptr) {
            MLClose(link);
        }
        MLDeinitialize(environment);
    }
    // Reads packet after packet until the link ends; false if it has not ended in time.
    bool ReadsToTheEnd() {
        auto deadline = Clock::now() + 5s;
        while (Clock::now() < deadline) {
            if (MLNextPacket(link) == ILLEGALPKT) {
                return MLError(link) != MLEOK;
            }
            MLNewPacket(link);
        }
        return false;
    }
    MLENV environment = MLInitialize(nullptr);
    MLINK link = nullptr;
};

struct SignalCase {
    const char* name;
    int signal;
    size_t nameLength;  // of the link's name; 0 for the library's own
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class VeldrinClosedBySignal : public testing::TestWithParam<SignalCase> {};

TEST_P(VeldrinClosedBySignal, IsTitledWithTheLinkNameAndEndsWithZeroClosingTheLink) {
    const SignalCase& c = GetParam();
    const veldrin::testing::ScratchFolder folder;
    const std::string directory = folder.path().string();
    std::string name =
        c.nameLength == 0 ? std::string() : directory + "/" + std::string(c.nameLength - directory.size() - 1, 'n');
    std::string errorFile = directory + "/stderr";
    KernelEnd kernel(name);
    ASSERT_NE(kernel.link, nullptr);
    name = MLName(kernel.link);

    pid_t pid =
        StartVeldrin({"-linkmode", "connect", "-linkprotocol", "LocalSocket", "-linkname", name}, {}, errorFile);
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(MLConnect(kernel.link)) << ReadFileText(errorFile);

    std::string title = ("veldrin(" + name).substr(0, 62) + ")";
    EXPECT_TRUE(veldrin::testing::WaitUntil(5, [&] { return CommandLineShown(pid) == "veldrin: " + title; }))
        << "shown: " << CommandLineShown(pid) << "\nwanted: veldrin: " << title;
    EXPECT_EQ(CommandName(pid), "veldrin");
    EXPECT_LE(title.size(), 63u);
    for (const char* finder : {"pidof veldrin", "pgrep -x veldrin"}) {
        EXPECT_TRUE(ListsPid(finder, pid)) << finder;
    }

    ASSERT_EQ(kill(pid, c.signal), 0);
    EXPECT_EQ(veldrin::testing::WaitOrKill(pid, 5), 0) << ReadFileText(errorFile);
    EXPECT_TRUE(kernel.ReadsToTheEnd()) << "the program must close its end of the link";
}

INSTANTIATE_TEST_SUITE_P(Close, VeldrinClosedBySignal,
                         testing::Values(SignalCase{"TermWithTheLibrarysName", SIGTERM, 0},
                                         SignalCase{"IntWithANameCutToFitTheTitle", SIGINT, 100},
                                         SignalCase{"HupWithANameThatJustFits", SIGHUP, 54}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
