// Waiting for a program once its link has closed: its status when it ends,
// and a program that outlives the deadline or is no child of ours told apart.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "session/program_exit.h"

namespace {

using minikernel::AwaitProgramExit;
using minikernel::ProgramExit;

pid_t Child(bool exitsAtOnce) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (!exitsAtOnce) pause();
        _exit(3);
    }
    return pid;
}

std::chrono::steady_clock::time_point In(std::chrono::milliseconds wait) {
    return std::chrono::steady_clock::now() + wait;
}

TEST(ProgramExit, AProgramThatEndsIsReapedWithItsStatus) {
    const pid_t pid = Child(true);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(AwaitProgramExit(pid, In(std::chrono::seconds(10)), status), ProgramExit::Reaped);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), -1) << "reaped once only";
}

TEST(ProgramExit, AProgramStillRunningAtTheDeadlineIsLeftRunning) {
    const pid_t pid = Child(false);
    ASSERT_GT(pid, 0);
    int status = 0;
    EXPECT_EQ(AwaitProgramExit(pid, In(std::chrono::milliseconds(50)), status), ProgramExit::StillRunning);
    EXPECT_EQ(kill(pid, 0), 0);
    kill(pid, SIGKILL);
    EXPECT_EQ(AwaitProgramExit(pid, In(std::chrono::seconds(10)), status), ProgramExit::Reaped);
    EXPECT_TRUE(WIFSIGNALED(status));
}

TEST(ProgramExit, AProcessThatIsNoChildCannotBeWaitedFor) {
    int status = 0;
    EXPECT_EQ(AwaitProgramExit(getppid(), In(std::chrono::seconds(10)), status), ProgramExit::Unwaitable);
}

}  // namespace
