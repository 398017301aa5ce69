// The guards of a listening link: where it listens, with which rights, and a
// handshake that refuses a peer speaking anything else.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "child_process.h"
#include "file_contents.h"
#include "program_run.h"
#include "scratch_folder.h"

namespace veldrin::testing {
namespace {

namespace fs = std::filesystem;

// The local address of the listening TCP socket on `port` in /proc/net/tcp form ("0100007F"), if any.
std::string ListeningAddressOf(unsigned port) {
    char hexPort[8];
    std::snprintf(hexPort, sizeof hexPort, "%04X", port);
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            if (state == "0A" && local.size() > 5 && local.substr(local.size() - 4) == hexPort) {
                return local.substr(0, local.find(':'));
            }
        }
    }
    return {};
}

class LinkGuards : public ::testing::Test {
  protected:
    std::unique_ptr<ChildProcess> Listen(const std::vector<std::string>& words) {
        std::vector<std::string> argv = {veldrin::testing::VeldrinPath(), "-linkmode", "listen"};
        argv.insert(argv.end(), words.begin(), words.end());
        return std::make_unique<ChildProcess>(argv, std::vector<std::string>{"TMPDIR=" + dir_.path().string()},
                                              (dir_.path() / "out").string(), (dir_.path() / "err").string());
    }
    ScratchFolder dir_;
};

TEST_F(LinkGuards, LocalSocketIsOwnerOnlyInsideAPrivateFolder) {
    auto program = Listen({"-linkprotocol", "LocalSocket"});
    fs::path socket;
    ASSERT_TRUE(WaitUntil(30, [&] {
        for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
            if (fs::is_socket(entry.path())) socket = entry.path();
        }
        return !socket.empty();
    })) << ReadFileText(dir_.path() / "err");
    struct stat folder {
    }, link{};
    ASSERT_EQ(::stat(socket.parent_path().c_str(), &folder), 0);
    ASSERT_EQ(::stat(socket.c_str(), &link), 0);
    EXPECT_NE(socket.parent_path(), dir_.path()) << "the socket is not in a folder of its own";
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
    EXPECT_EQ(link.st_mode & 07777, 0600u);
    EXPECT_EQ(link.st_uid, ::getuid());
}

TEST_F(LinkGuards, NamedLocalSocketIsOwnerOnlyFromTheStart) {
    const fs::path socket = dir_.path() / "named.sock";
    const mode_t before = ::umask(0);  // the most permissive creator
    auto program = Listen({"-linkprotocol", "LocalSocket", "-linkname", socket.string()});
    ::umask(before);
    ASSERT_TRUE(WaitUntil(30, [&] { return fs::is_socket(socket); })) << ReadFileText(dir_.path() / "err");
    struct stat link {};
    ASSERT_EQ(::stat(socket.c_str(), &link), 0);
    EXPECT_EQ(link.st_mode & 07777, 0600u);
}

TEST_F(LinkGuards, TcpLinkListensOnLoopbackOnlyUnlessAHostIsNamed) {
    // A fixed port: the program announces no name, so the test must know it.
    const unsigned port = 20000 + static_cast<unsigned>(::getpid() % 20000);
    auto program = Listen({"-linkprotocol", "TCPIP", "-linkname", std::to_string(port)});
    std::string address;
    ASSERT_TRUE(WaitUntil(30, [&] { return !(address = ListeningAddressOf(port)).empty(); }))
        << ReadFileText(dir_.path() / "err");
    EXPECT_TRUE(address == "0100007F" || address == "00000000000000000000000001000000") << address;
}

}  // namespace
}  // namespace veldrin::testing
