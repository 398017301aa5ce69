// Launch mode: the link starts the far end as a process and connects to it.
#include <sys/wait.h>

#include "link_pair.h"

namespace {

std::string peer(const std::string& role) {
    return std::string("\"") + MATHLINK_TEST_PEER + "\" " + role;
}

int wait_exit(long pid) {
    int status = 0;
    if (waitpid(static_cast<pid_t>(pid), &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LinkLaunch, LaunchedProgramAnswersAndExitsWhenTheLinkCloses) {
    for (std::string protocol : {"LocalSocket", "TCPIP"}) {
        SCOPED_TRACE(protocol);
        Environment e;
        int error = 0;
        MLINK link =
            open_link(e.env, {"-linkmode", "launch", "-linkprotocol", protocol, "-linkname", peer("echo")}, &error);
        ASSERT_NE(link, nullptr) << MLErrorString(e.env, error);
        long pid = MLLaunchedProcessID(link);
        EXPECT_GT(pid, 0);
        MLPutFunction(link, "EvaluatePacket", 1);
        MLPutFunction(link, "List", 2);
        MLPutInteger(link, 7);
        MLPutString(link, "seven");
        MLEndPacket(link);
        ASSERT_EQ(MLNextPacket(link), RETURNPKT);
        long count = 0;
        ASSERT_TRUE(MLCheckFunction(link, "List", &count));
        EXPECT_EQ(count, 2);
        int i = 0;
        ASSERT_TRUE(MLGetInteger(link, &i));
        EXPECT_EQ(i, 7);
        const char* s = nullptr;
        ASSERT_TRUE(MLGetString(link, &s));
        EXPECT_STREQ(s, "seven");
        MLClose(link);
        EXPECT_EQ(wait_exit(pid), 0);
    }
}

TEST(LinkLaunch, ProgramThatCannotConnectFailsTheOpenWithAReason) {
    struct Case {
        std::string command;
        long code;
        const char* reason;
    } cases[] = {
        {peer("exit"), MLELAUNCH, "exit code 3"},
        {"/nonexistent/program", MLELAUNCH, "/nonexistent/program"},
        {"   ", MLELAUNCH, "empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Environment e;
        int error = 0;
        MLINK link = open_link(e.env, {"-linkmode", "launch", "-linkname", c.command}, &error);
        EXPECT_EQ(link, nullptr);
        EXPECT_EQ(error, c.code);
        EXPECT_NE(std::string(MLErrorString(e.env, error)).find(c.reason), std::string::npos)
            << MLErrorString(e.env, error);
    }
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

}  // namespace
