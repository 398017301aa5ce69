// The link shell's answer to messages, with the test as the kernel: it
// launches veldrin over a real link and keeps the link open, so that only a
// terminate message can make the program end with code 0.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <chrono>
#include <string>
#include <thread>

#include "mathlink_extensions.h"
#include "program_run.h"

namespace veldrin::testing {
namespace {

// Reads and drops one expression.
bool SkipExpression(MLINK link, std::string* symbol = nullptr) {
    switch (MLGetType(link)) {
        case MLTKFUNC: {
            const char* head = nullptr;
            int count = 0;
            if (!MLGetFunction(link, &head, &count)) return false;
            MLDisownSymbol(link, head);
            for (int i = 0; i < count; ++i) {
                if (!SkipExpression(link)) return false;
            }
            return true;
        }
        case MLTKSTR: {
            const char* text = nullptr;
            if (!MLGetString(link, &text)) return false;
            MLDisownString(link, text);
            return true;
        }
        case MLTKSYM: {
            const char* name = nullptr;
            if (!MLGetSymbol(link, &name)) return false;
            if (symbol != nullptr) *symbol = name;
            MLDisownSymbol(link, name);
            return true;
        }
        case MLTKINT: {
            int value = 0;
            return MLGetInteger(link, &value) != 0;
        }
        case MLTKREAL: {
            double value = 0;
            return MLGetDouble(link, &value) != 0;
        }
        default: return false;
    }
}

class KernelEnd {
  public:
    KernelEnd() {
        environment_ = MLInitialize(nullptr);
        std::string command = VeldrinPath();
        char arg0[] = "kernel", mode[] = "-linkmode", launch[] = "launch", name[] = "-linkname";
        char* argv[] = {arg0, mode, launch, name, command.data()};
        int error = 0;
        link_ = MLOpenArgcArgv(environment_, 5, argv, &error);
        if (link_ != nullptr) {
            pid_ = static_cast<pid_t>(MLLaunchedProcessID(link_));
        }
    }
    ~KernelEnd() {
        if (link_ != nullptr) MLClose(link_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        MLDeinitialize(environment_);
    }

    MLINK Link() const { return link_; }

    void ReadInstall() {
        ASSERT_NE(link_, nullptr);
        ASSERT_TRUE(MLConnect(link_));
        std::string symbol;
        while (symbol != "End") {
            symbol.clear();
            ASSERT_TRUE(SkipExpression(link_, &symbol)) << MLErrorMessage(link_);
        }
    }

    // Sends CallPacket[1, {"x"}], which the dispatcher answers $Failed, and
    // the message right after it; reads the answer.
    void CallWithMessage(int message) {
        MLPutFunction(link_, "CallPacket", 2);
        MLPutInteger(link_, 1);
        MLPutFunction(link_, "List", 1);
        MLPutString(link_, "x");
        ASSERT_TRUE(MLEndPacket(link_) && MLFlush(link_));
        if (message != 0) {
            ASSERT_TRUE(MLPutMessage(link_, message));
        }
        ASSERT_EQ(MLNextPacket(link_), RETURNPKT) << MLErrorMessage(link_);
        std::string symbol;
        ASSERT_TRUE(SkipExpression(link_, &symbol));
        EXPECT_EQ(symbol, "$Failed");
        MLNewPacket(link_);
    }

    // The program's exit code once it has ended by itself, or -1 when it is
    // still running after the wait.
    int ExitCodeWithin(std::chrono::milliseconds wait) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }

    // Closes the link without a terminate message and waits for the program.
    int CloseAndWait() {
        MLClose(link_);
        link_ = nullptr;
        return ExitCodeWithin(std::chrono::seconds(10));
    }

  private:
    MLENV environment_ = nullptr;
    MLINK link_ = nullptr;
    pid_t pid_ = 0;
};

TEST(LinkShellMessages, TerminateDuringACallEndsTheProgramWithCodeZeroAfterItsAnswer) {
    KernelEnd kernel;
    kernel.ReadInstall();
    kernel.CallWithMessage(MLTerminateMessage);
    // The link stays open: the program leaves on its own.
    EXPECT_EQ(kernel.ExitCodeWithin(std::chrono::seconds(10)), 0);
}

TEST(LinkShellMessages, InterruptAndAbortDoNotEndServing) {
    for (const int message : {MLInterruptMessage, MLAbortMessage}) {
        KernelEnd kernel;
        kernel.ReadInstall();
        kernel.CallWithMessage(message);
        kernel.CallWithMessage(0);
        // No quit was requested: a link closed without terminate gives 1.
        EXPECT_EQ(kernel.CloseAndWait(), 1) << "message " << message;
    }
}

TEST(LinkShellLifetime, ALinkClosedWithoutTerminateEndsTheProgramWithCodeOne) {
    KernelEnd kernel;
    kernel.ReadInstall();
    EXPECT_EQ(kernel.CloseAndWait(), 1);
}

}  // namespace
}  // namespace veldrin::testing
