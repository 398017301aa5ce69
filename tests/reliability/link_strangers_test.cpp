// Another local user on the link: a stranger that connects to a kernel's TCP
// listener before the launched program does, and a stranger that listens where
// a program given the link's secret connects. Neither gets the session.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "child_process.h"
#include "file_contents.h"
#include "kernel_calls.h"
#include "late_start.h"
#include "program_run.h"
#include "raw_kernel.h"
#include "raw_peer.h"
#include "scratch_folder.h"

namespace veldrin::testing {
namespace {

namespace fs = std::filesystem;

// A string token is the letter S, the length as four bytes, lowest first, then the characters. "{
// s }" has 5 characters, so it becomes S, 05 00 00 00 and those five bytes.
std::string Text(const std::string& text) {
    return "S" + RawKernel::U32(static_cast<std::uint32_t>(text.size())) + text;
}

// What the program sends first, as a stranger would forge it: the definition, a usage of
// its own, End.
std::string ForgedInstall() {
    // The count 3 covers the two strings and the integer 0, which make up the definition. The
    // usage string and the symbol End (a Y token of length 3) follow as expressions of their own
    // in the same frame. DataFrame takes its length from the joined tokens, so they can change
    // without a number to adjust here.
    return RawKernel::Hello() +
           RawKernel::DataFrame(RawKernel::Function("DefineExternal", 3) + Text("Veldrin[s_String]") + Text("{ s }") +
                                "I" + RawKernel::U32(0) + Text("Veldrin::usage = \"forged\"") + "Y" +
                                RawKernel::U32(3) + "End");
}

// The greeting of a side that would prove the secret, with a nonce of its own.
std::string ProvingHello() {
    // The length 8 has to be given, because the literal holds zero bytes and would otherwise end
    // at the first one. The greeting differs from RawKernel::Hello() in its seventh byte, 1
    // instead of 0. With the 32 bytes of nonce it is 40 bytes long.
    return std::string("VLNK\1\0\1\0", 8) + std::string(32, 's');
}

TEST(LinkStrangers, StrangerThatConnectsFirstToTheKernelIsDroppedAndTheProgramGetsItsSession) {
    const std::string call = VeldrinCallOf(WindowsPathOf(ExampleDataSet()));
    // The same two expressions run here with no stranger about. The output of this run is what
    // each disturbed session below must reproduce exactly.
    const ProgramRun alone = RunWithVeldrin({"--linkprotocol", "TCPIP", "-e", "Veldrin::usage", "-e", call});
    ASSERT_EQ(alone.exitCode, 0) << alone.err;
    const struct {
        const char* name;
        std::string bytes;
        bool silent;  // stays connected, saying nothing more, while the program comes
    } strangers[] = {
        {"a stranger that greets and installs as the program would", ForgedInstall(), false},
        {"a stranger that makes up a proof", ProvingHello() + std::string(32, 'p') + ForgedInstall(), false},
        {"a stranger that greets and then waits", ProvingHello(), true},
    };
    for (const auto& s : strangers) {
        SCOPED_TRACE(s.name);
        ScratchFolder scratch;
        const fs::path dir = scratch.path();
        std::ofstream(dir / "late.sh") << kLateStart;
        // The kernel launches late.sh in place of the program and hands it the folder and the
        // program's path. The folder is how test and script meet: the test waits for the file
        // "port" and later creates "go".
        ChildProcess kernel({MinikernelPath(), "--linkprotocol", "TCPIP", "-e", "Veldrin::usage", "-e", call, "--",
                             "/bin/sh", (dir / "late.sh").string(), dir.string(), VeldrinPath()},
                            {}, (dir / "out").string(), (dir / "err").string());
        ASSERT_TRUE(WaitUntil(60, [&] { return fs::exists(dir / "port"); })) << ReadFileText(dir / "err");
        RawPeer stranger(RawPeer::Tcp{}, std::stoul(ReadFileText(dir / "port")));
        ASSERT_GE(stranger.fd, 0) << "the kernel does not listen";
        // The bytes go out before "go" exists, so the kernel has the stranger's greeting ahead of
        // the program's.
        ASSERT_TRUE(stranger.write(s.bytes));
        bool closed = false;
        std::string heard;
        // A stranger that has said everything must be dropped while "go" does not exist yet. The
        // silent one is read only after "go" is written, so its connection is still held on this
        // side when the program is let through.
        if (!s.silent) heard = stranger.read_until_closed(30, closed);
        std::ofstream(dir / "go").flush();
        if (s.silent) heard = stranger.read_until_closed(60, closed);
        EXPECT_TRUE(closed) << "the stranger was not dropped";
        // 40 bytes are a greeting of 8 and a nonce of 32, the same sizes as in ProvingHello().
        EXPECT_LE(heard.size(), 40u) << "the stranger heard more than the kernel's challenge";
        EXPECT_EQ(heard.find("CallPacket"), std::string::npos) << "the stranger was sent the user's call";

        EXPECT_EQ(kernel.Wait(60), std::optional<int>(0)) << ReadFileText(dir / "err");
        // Exit code 0 alone would not show whose definitions answered. The output must equal the
        // undisturbed run, and the forged usage text must not appear in it.
        EXPECT_EQ(ReadFileText(dir / "out"), alone.out) << "the session is not the program's own";
        EXPECT_EQ(ReadFileText(dir / "out").find("forged"), std::string::npos);
    }
}

TEST(LinkStrangers, ProgramGivenTheSecretSendsNothingToAListenerThatCannotProveIt) {
    const std::string secret(64, 'c');
    const struct {
        const char* name;
        std::string greeting;
        bool forgesAProof;
    } strangers[] = {
        {"a listener that greets as before", RawKernel::Hello(), false},
        {"a listener that answers the program's proof with a made-up one", ProvingHello(), true},
    };
    for (const auto& s : strangers) {
        SCOPED_TRACE(s.name);
        ScratchFolder scratch;
        const fs::path dir = scratch.path();
        // The socket has to be listening before the program starts, since the program connects to
        // this path.
        RawKernel stranger((dir / "kernel.sock").string());
        ChildProcess program({VeldrinPath(), "-linkmode", "connect", "-linkprotocol", "LocalSocket", "-linkname",
                              (dir / "kernel.sock").string()},
                             {"VLNK_LINK_SECRET=" + secret}, (dir / "out").string(), (dir / "err").string());
        ASSERT_TRUE(stranger.Accept(30)) << ReadFileText(dir / "err");
        ASSERT_TRUE(stranger.Send(s.greeting));
        // 72 bytes are a greeting of 8, a nonce of 32 and a proof of 32. A program that sends less
        // ends the read by closing the link, or by ten seconds of silence.
        std::string heard = stranger.Receive(72, 10000);
        if (s.forgesAProof) {
            EXPECT_EQ(heard.size(), 72u) << "the program's greeting and proof";
            stranger.Send(std::string(32, 'p'));
        }
        EXPECT_EQ(program.Wait(30), std::optional<int>(1)) << ReadFileText(dir / "err");
        // Bytes sent before the program ended can still wait in the socket. They are added to what
        // was heard before, so the two checks below cover the whole conversation.
        heard += stranger.Receive(1 << 16, 1000);
        EXPECT_EQ(heard.find("DefineExternal"), std::string::npos) << "the program installed itself at a stranger";
        EXPECT_LE(heard.size(), 72u) << "the program sent more than its greeting and proof";
    }
}

}  // namespace
}  // namespace veldrin::testing
