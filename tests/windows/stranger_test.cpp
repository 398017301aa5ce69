// The Windows build speaks only TCP: a stranger that connects to the kernel's
// listener while the program is still starting under Wine gets nothing of the
// session, and the program, which proves the link's secret, gets it all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "child_process.h"
#include "file_contents.h"
#include "kernel_calls.h"
#include "raw_peer.h"
#include "scratch_folder.h"
#include "wine_session.h"

namespace veldrin::windows_testing {
namespace {

using veldrin::testing::ReadFileText;

namespace fs = std::filesystem;

// Starts the program once the test says so, after writing the port it was given
// (the last word), as a stranger polling /proc/net/tcp would learn it.
constexpr char kLateStart[] = R"(dir=$1; program=$2; shift 2
for word; do port=$word; done
echo "$port" > "$dir/port.part" && mv "$dir/port.part" "$dir/port"
while [ ! -e "$dir/go" ]; do sleep 0.02; done
exec "$program" "$@"
)";

TEST(WindowsLinkStrangers, StrangerThatConnectsFirstIsDroppedAndTheProgramUnderWineGetsItsSession) {
    VELDRIN_NEEDS_WINDOWS_BUILD();
    testing::ScratchFolder scratch;
    const fs::path dir = scratch.path();
    std::ofstream(dir / "late.sh") << kLateStart;
    const std::string call = testing::VeldrinCallOf(testing::WindowsPathOf(testing::ExampleDataSet()));
    testing::ChildProcess kernel(
        {testing::MinikernelPath(), "--linkprotocol", "TCPIP", "--code-page", "1252", "-e", "Veldrin::usage", "-e",
         call, "--", "/bin/sh", (dir / "late.sh").string(), dir.string(), VeldrinUnderWine()},
        {"LC_ALL=C.UTF-8"}, (dir / "out").string(), (dir / "err").string());
    ASSERT_TRUE(testing::WaitUntil(60, [&] { return fs::exists(dir / "port"); })) << ReadFileText(dir / "err");
    RawPeer stranger(RawPeer::Tcp{}, std::stoul(ReadFileText(dir / "port")));
    ASSERT_GE(stranger.fd, 0) << "the kernel does not listen";
    // The program's greeting and install as a stranger forges them, with a usage of its own.
    const std::string text = "Veldrin::usage = \"forged\"";
    ASSERT_TRUE(
        stranger.write(RawPeer::hello() + RawPeer::data_frame("S" + RawPeer::u32(static_cast<unsigned>(text.size())) +
                                                              text + "Y" + RawPeer::u32(3) + "End")));
    bool closed = false;
    const std::string heard = stranger.read_until_closed(30, closed);
    EXPECT_TRUE(closed) << "the stranger was not dropped";
    EXPECT_LE(heard.size(), 40u) << "the stranger heard more than the kernel's challenge";
    std::ofstream(dir / "go").flush();

    EXPECT_EQ(kernel.Wait(120), std::optional<int>(0)) << ReadFileText(dir / "err");
    const std::string out = ReadFileText(dir / "out");
    EXPECT_EQ(out.find("forged"), std::string::npos) << out;
    EXPECT_NE(out.find("\"Veldrin[s] uses SAS"), std::string::npos) << out;
    EXPECT_NE(out.find("\"MAKE\", \"MODEL\""), std::string::npos) << out;
}

}  // namespace
}  // namespace veldrin::windows_testing
