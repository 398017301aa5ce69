// Launch mode: the link starts the far end as a process and connects to it.
#include <sys/wait.h>

#include <cstdlib>

#include "link_pair.h"

namespace {

// Starts the MATHLINK_TEST_PEER program as the far end of a launched link, in a role given on its
// command line, and checks its answers, its exit status and the reasons given for a failed open.
// Where the launch succeeds, a test sends one packet, reads the reply, takes the process id while
// the link is still open, closes the link and only then waits for the child. Where it fails, no
// link comes back, and the error code and text are all there is to check.
std::string peer(const std::string& role) {
    return std::string("\"") + MATHLINK_TEST_PEER + "\" " + role;
}

// Reaps the child, so it works once per process id. -1 stands both for a failed wait and for a
// child ended by a signal, so a result of 0 means a normal exit with status 0.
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
        // The wait has no time limit: a peer that outlived its closed link would hang the test
        // here.
        EXPECT_EQ(wait_exit(pid), 0);
    }
}

TEST(LinkLaunch, LaunchedProgramGetsTheLinksSecretInItsEnvironmentAloneAndTheOpenTakesItOut) {
    for (std::string protocol : {"LocalSocket", "TCPIP"}) {
        SCOPED_TRACE(protocol);
        Environment e;
        MLINK link = open_link(e.env, {"-linkmode", "launch", "-linkprotocol", protocol, "-linkname", peer("secret")});
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(std::getenv("VLNK_LINK_SECRET"), nullptr) << "the launching process holds the secret";
        MLPutFunction(link, "EvaluatePacket", 1);
        MLPutSymbol(link, "Null");
        MLEndPacket(link);
        ASSERT_EQ(MLNextPacket(link), RETURNPKT) << MLErrorMessage(link);
        long count = 0;
        ASSERT_TRUE(MLCheckFunction(link, "List", &count));
        // Each value starts as the opposite of what is expected, so a read that fails leaves one
        // that the checks below reject.
        int in_environment = 0, on_command_line = 1, left_in_environment = 1;
        MLGetInteger(link, &in_environment);
        MLGetInteger(link, &on_command_line);
        MLGetInteger(link, &left_in_environment);
        EXPECT_EQ(in_environment, 1) << "no secret in the launched program's environment";
        EXPECT_EQ(on_command_line, 0) << "the secret is on the command line, where every local user can read it";
        EXPECT_EQ(left_in_environment, 0) << "the programs it starts would inherit the secret";
        long pid = MLLaunchedProcessID(link);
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
    // A failed open gives no link to ask for a process id, so whatever children have ended are
    // reaped here. WNOHANG ends the loop with 0 if a child still runs and with -1 if none is left.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

}  // namespace
