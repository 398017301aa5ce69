// The link failing under the program: its kernel killed mid-answer, a peer
// that speaks nonsense or stops reading, and terminate, interrupt and abort at
// every stage of a call.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include <filesystem>

#include "call_session.h"
#include "child_process.h"
#include "corpus.h"
#include "file_contents.h"
#include "raw_kernel.h"
#include "scratch_folder.h"

namespace veldrin::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> EntriesOf(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) names.push_back(entry.path().string());
    return names;
}

bool Sanitized(const std::string& err) {
    return err.find("AddressSanitizer") != std::string::npos || err.find("runtime error") != std::string::npos;
}

class LinkFaults : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        data_ = new ScratchFolder;
        big_ = data_->path() / "big.sas7bdat";
        const auto made = veldrin::testing::RunProgram(SasgenPath(), {"--bench", "200000", big_.string()});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        auto bytes = ReadFileBytes(big_);
        bytes.resize(bytes.size() * 2 / 3);
        cut_ = data_->Write("cut.sas7bdat", bytes);
    }
    static void TearDownTestSuite() {
        delete data_;
        data_ = nullptr;
    }
    void SetUp() override {
        if (big_.empty() || !fs::exists(big_)) GTEST_SKIP() << "sasgen made no large data set";
        tmp_ = scratch_.path() / "tmp";
        fs::create_directory(tmp_);
    }

    // veldrin connecting to a raw kernel listening in the scratch folder.
    std::unique_ptr<ChildProcess> StartConnecting(RawKernel*& kernel) {
        const std::string socket = (scratch_.path() / "kernel.sock").string();
        kernel_ = std::make_unique<RawKernel>(socket);
        kernel = kernel_.get();
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{veldrin::testing::VeldrinPath(), "-linkmode", "connect", "-linkprotocol",
                                     "LocalSocket", "-linkname", socket},
            std::vector<std::string>{"TMPDIR=" + tmp_.string()}, Out(), Err());
    }
    std::string Out() const { return (scratch_.path() / "out").string(); }
    std::string Err() const { return (scratch_.path() / "err").string(); }

    static ScratchFolder* data_;
    static fs::path big_;
    static fs::path cut_;  // big_ cut short: it fails late in a long answer
    ScratchFolder scratch_;
    fs::path tmp_;
    std::unique_ptr<RawKernel> kernel_;
};

ScratchFolder* LinkFaults::data_ = nullptr;
fs::path LinkFaults::big_;
fs::path LinkFaults::cut_;

TEST_F(LinkFaults, KernelKilledMidAnswerEndsTheProgramWithOneAndLeavesNothingBehind) {
    // Adopt veldrin when its kernel dies, to see how it ends.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    ChildProcess kernel({veldrin::testing::MinikernelPath(), "-e", VeldrinCallOf(WindowsPathOf(big_.string())), "--",
                         veldrin::testing::VeldrinPath()},
                        {"TMPDIR=" + tmp_.string()}, Out(), Err());
    ASSERT_TRUE(WaitUntil(120, [&] { return fs::exists(Out()) && fs::file_size(Out()) > (1u << 20); }))
        << "no large answer began: " << ReadFileText(Err());
    const auto children = ChildrenOf(kernel.Pid());
    ASSERT_EQ(children.size(), 1u);
    const pid_t program = children.front();
    kernel.Kill(SIGKILL);
    ASSERT_TRUE(kernel.Wait(10).has_value());

    const auto code = WaitForPid(program, 60);
    ASSERT_TRUE(code.has_value()) << "the program did not end after its kernel died";
    EXPECT_EQ(*code, 1);
    EXPECT_FALSE(Sanitized(ReadFileText(Err()))) << ReadFileText(Err());
    EXPECT_TRUE(ChildrenOf(getpid()).empty()) << "a process of the program outlived it";
    // Nothing is left in TMPDIR: the killed kernel's socket folder went once the program had connected.
    EXPECT_TRUE(EntriesOf(tmp_).empty()) << ::testing::PrintToString(EntriesOf(tmp_));
}

TEST_F(LinkFaults, ListeningProgramRemovesItsSocketWhenItsPeerVanishesMidAnswer) {
    ChildProcess program({veldrin::testing::VeldrinPath(), "-linkmode", "listen", "-linkprotocol", "LocalSocket"},
                         {"TMPDIR=" + tmp_.string()}, Out(), Err());
    std::string socket;
    ASSERT_TRUE(WaitUntil(30, [&] {
        for (const std::string& entry : EntriesOf(tmp_)) {
            if (fs::is_socket(entry)) socket = entry;
        }
        return !socket.empty();
    })) << ReadFileText(Err());
    // The test connects as the kernel would to a listening program.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const std::string call = RawKernel::Hello() + RawKernel::CallFrame(WindowsPathOf(big_));
    ASSERT_EQ(::send(fd, call.data(), call.size(), MSG_NOSIGNAL), static_cast<ssize_t>(call.size()));
    std::size_t received = 0;
    char buffer[65536];
    while (received < (1u << 20)) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        ASSERT_GT(n, 0) << ReadFileText(Err());
        received += static_cast<std::size_t>(n);
    }
    ::close(fd);

    const auto code = program.Wait(60);
    ASSERT_TRUE(code.has_value()) << "the program did not end after its peer vanished";
    EXPECT_EQ(*code, 1);
    EXPECT_FALSE(Sanitized(ReadFileText(Err()))) << ReadFileText(Err());
    EXPECT_TRUE(EntriesOf(tmp_).empty()) << ::testing::PrintToString(EntriesOf(tmp_));
}

TEST_F(LinkFaults, PeerThatStopsReadingKeepsTheProgramsMemoryBounded) {
    RawKernel* kernel = nullptr;
    auto program = StartConnecting(kernel);
    ASSERT_TRUE(kernel->Accept(30)) << ReadFileText(Err());
    ASSERT_TRUE(kernel->Send(RawKernel::Hello() + RawKernel::CallFrame(WindowsPathOf(big_))));
    ASSERT_FALSE(kernel->Receive(1 << 20, 10000).empty());
    // Now the kernel reads no more: the program waits on a full socket.
    ASSERT_TRUE(WaitUntil(30, [&] {
        const long before = ResidentKiB(program->Pid());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return ResidentKiB(program->Pid()) == before;
    }));
    const long waiting = ResidentKiB(program->Pid());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long later = ResidentKiB(program->Pid());
    EXPECT_LT(later - waiting, 1024) << "resident KiB grew from " << waiting << " to " << later;
    EXPECT_LT(later, 256 * 1024) << "the waiting program holds " << later << " KiB";
    std::cout << "waiting on a full link: " << waiting << " KiB resident, " << later << " KiB 3 s later\n";

    kernel->Close();
    const auto code = program->Wait(60);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 1);
}

TEST_F(LinkFaults, KernelThatNeverTakesTheConnectionStillLetsTheProgramBeClosed) {
    // A TCP listener whose queue is full: the program's connection stays in progress.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length), 0);
    std::vector<int> queued;
    for (int i = 0; i < 3; ++i) {
        queued.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        ::connect(queued.back(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    const std::string port = std::to_string(ntohs(addr.sin_port));
    ChildProcess program(
        {veldrin::testing::VeldrinPath(), "-linkmode", "connect", "-linkprotocol", "TCPIP", "-linkname", port}, {},
        Out(), Err());
    // Its socket exists once it is connecting, with its status window (and so the
    // close signals' handler) in place.
    const std::string fds = "/proc/" + std::to_string(program.Pid()) + "/fd";
    ASSERT_TRUE(WaitUntil(30, [&] {
        std::error_code error;
        for (const auto& fd : fs::directory_iterator(fds, error)) {
            if (fs::read_symlink(fd, error).string().rfind("socket:", 0) == 0) return true;
        }
        return false;
    })) << ReadFileText(Err());
    if (program.Wait(1).has_value()) {
        GTEST_SKIP() << "this host refuses a connection to a full queue at once: " << ReadFileText(Err());
    }
    program.Kill(SIGTERM);
    EXPECT_EQ(program.Wait(30), std::optional<int>(0)) << ReadFileText(Err());
    for (const int fd : queued) ::close(fd);
    ::close(listener);
}

TEST_F(LinkFaults, ForeignOrGarbledPeerEndsTheProgramCleanly) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"an HTTP request", "GET / HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"a greeting of another version", std::string("VLNK\2\0\0\0", 8)},
        {"a greeting cut short", "VLN"},
        {"an unknown frame", RawKernel::Hello() + std::string("X\1\0\0\0x", 6)},
        {"an absurd frame length", RawKernel::Hello() + "D\xff\xff\xff\x7f"},
        {"an unknown token", RawKernel::Hello() + RawKernel::DataFrame("Q")},
        {"an absurd string length", RawKernel::Hello() + RawKernel::DataFrame("S\xf0\xff\xff\xff")},
        {"an evaluation packet", RawKernel::Hello() + RawKernel::DataFrame(RawKernel::Function("EvaluatePacket", 1) +
                                                                           "I" + RawKernel::U32(1) + "E")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawKernel* kernel = nullptr;
        auto program = StartConnecting(kernel);
        ASSERT_TRUE(kernel->Accept(30)) << ReadFileText(Err());
        kernel->Send(c.bytes);
        if (std::string(c.name) == "a greeting cut short") kernel->Close();
        const auto code = program->Wait(30);
        ASSERT_TRUE(code.has_value()) << "the program still runs";
        EXPECT_TRUE(*code == 0 || *code == 1) << "exit " << *code;
        EXPECT_FALSE(Sanitized(ReadFileText(Err()))) << ReadFileText(Err());
        kernel_.reset();
    }
}

TEST_F(LinkFaults, MalformedCallIsAnsweredAndTheProgramWaitsForTheNext) {
    RawKernel* kernel = nullptr;
    auto program = StartConnecting(kernel);
    ASSERT_TRUE(kernel->Accept(30)) << ReadFileText(Err());
    ASSERT_TRUE(
        kernel->Send(RawKernel::Hello() + RawKernel::DataFrame(RawKernel::Function("CallPacket", 0x0fffffff) + "E")));
    std::string received;
    ASSERT_TRUE(WaitUntil(30, [&] {
        received += kernel->Receive(1 << 16, 100);
        return received.find("$Failed") != std::string::npos;
    })) << "no answer to the malformed call";
    EXPECT_FALSE(program->Wait(1).has_value()) << "the program ended instead of serving on";
    kernel->Close();
    EXPECT_EQ(program->Wait(30), std::optional<int>(1));
}

TEST_F(LinkFaults, AbortDuringAFailingCallMakesItsReportSendNoRequest) {
    for (int message : {1, 2, 3}) {  // terminate, interrupt, abort
        SCOPED_TRACE(message);
        RawKernel* kernel = nullptr;
        auto program = StartConnecting(kernel);
        ASSERT_TRUE(kernel->Accept(30)) << ReadFileText(Err());
        ASSERT_TRUE(kernel->Send(RawKernel::Hello() + RawKernel::CallFrame(WindowsPathOf(cut_))));
        ASSERT_GE(kernel->Receive(1 << 20, 10000).size(), 1u << 20);
        ASSERT_TRUE(kernel->Send("M" + RawKernel::U32(8) + RawKernel::U32(message) + RawKernel::U32(0)));
        std::string rest;
        for (std::string got; !(got = kernel->Receive(1 << 20, 5000)).empty();) {
            rest += got;
            if (rest.find("$Failed") != std::string::npos) break;
            // The request and the answer's end come last: keep only the tail.
            if (rest.size() > (4u << 20)) rest.erase(0, rest.size() - (1u << 16));
        }
        EXPECT_EQ(rest.find("EvaluatePacket"), std::string::npos) << "the report asked the kernel for a message";
        if (message == 1) {
            // Terminate ends the wait of every write: the program stops of itself.
            EXPECT_EQ(program->Wait(30), std::optional<int>(0));
        } else {
            EXPECT_NE(rest.find("$Failed"), std::string::npos) << "the failing call was not answered $Failed";
            kernel->Close();
            EXPECT_EQ(program->Wait(30), std::optional<int>(1));
        }
        kernel_.reset();
    }
}

TEST_F(LinkFaults, TerminateInterruptAndAbortAtEveryStageOfACallLeaveTheSessionSound) {
    const std::string missing = KernelStringOf(WindowsPathOf(scratch_.path() / "missing.sas7bdat"));
    struct Stage {
        const char* name;
        std::string call;
    } stages[] = {
        {"a call that fails at once", "Veldrin[" + missing + "]"},
        {"a large answer", VeldrinCallOf(WindowsPathOf(big_.string()))},
        {"a failing call late in a large answer", VeldrinCallOf(WindowsPathOf(cut_.string()))},
    };
    for (const char* message : {"terminate", "interrupt", "abort"}) {
        for (const Stage& stage : stages) {
            SCOPED_TRACE(std::string(message) + " during " + stage.name);
            std::vector<std::string> arguments = {"timeout",  "-k",   "5",  "300",   veldrin::testing::MinikernelPath(),
                                                  "--format", "none", "-m", message, "-e",
                                                  stage.call};
            const bool terminate = std::string(message) == "terminate";
            // After an interrupt or abort the program serves on, and the flag is forgotten.
            if (!terminate) arguments.insert(arguments.end(), {"-e", "Veldrin[" + missing + "]"});
            arguments.insert(arguments.end(), {"--", veldrin::testing::VeldrinPath()});
            const auto run = veldrin::testing::RunProgram("/usr/bin/env", arguments);
            if (terminate) {
                // Terminate ends the program's writes: a large answer stops short, and
                // minikernel reports the cut link, but the program itself ends with 0.
                EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 3 ||
                            run.err.find("exited with code 0") != std::string::npos)
                    << run.err;
            } else {
                EXPECT_EQ(run.exitCode, 3) << run.err;
            }
            EXPECT_FALSE(Sanitized(run.err)) << run.err;
            std::size_t reports = 0, missingReports = 0;
            for (std::size_t at = run.err.find("Veldrin::"); at != std::string::npos;
                 at = run.err.find("Veldrin::", at + 1)) {
                ++reports;
                missingReports += run.err.compare(at, 17, "Veldrin::fileDNE:") == 0;
            }
            // The call under the message reports at most once; the next call exactly once.
            EXPECT_LE(reports, terminate ? 1u : 2u) << run.err;
            if (!terminate) {
                EXPECT_GE(missingReports, 1u) << run.err;
            }
        }
    }
}

}  // namespace
}  // namespace veldrin::testing
