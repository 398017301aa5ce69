// The link shell end to end: veldrin launched by minikernel over a real link.
#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include "program_run.h"

namespace veldrin::testing {
namespace {

struct MessageDefinition {
    const char* name;
    const char* text;
};

const MessageDefinition evaluationTexts[] = {
    {"Veldrin::usage", "Veldrin[s] uses SAS Integration Technologies to open the SAS data set given by the path s."},
    {"Veldrin::fileDNE", "The file specified does not exist."},
    {"Veldrin::unableToConnect", "Unable to connect to SAS Integration Technologies."},
    {"Veldrin::unrecognizedFileType", "Unrecognized file type."},
    {"Veldrin::unableToParsePath", "Unable to parse file path."},
    {"Veldrin::unableToOpenSASDS", "Unable to open SAS data set."},
    {"Veldrin::unableToImportSASDS", "Unable to import SAS data set."},
    {"Veldrin::unableToOpenFile", "Unable to open file."},
    {"Veldrin::unableToAllocMem", "Unable to allocate memory."},
    {"Veldrin::unknownError", "Unknown error."},
};

TEST(LinkShellInstall, SendsTheDefinitionTheTenTextsAndEnd) {
    const ProgramRun run = RunWithVeldrin({"--trace", "-e", "Veldrin::usage"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::vector<std::string> expected = {"<< DefineExternal[\"Veldrin[s_String]\", \"{ s }\", 0]"};
    for (const MessageDefinition& text : evaluationTexts) {
        expected.push_back(std::string("<< \"") + text.name + " = \\\"" + text.text + "\\\"\"");
    }
    expected.push_back("<< End");
    std::vector<std::string> received = LinesStartingWith(run.err, "<< ");
    ASSERT_GE(received.size(), expected.size() + 1) << run.err;
    // The first line names the launched process.
    received.erase(received.begin());
    received.resize(expected.size());
    EXPECT_EQ(received, expected);
    EXPECT_EQ(run.out, std::string("\"") + evaluationTexts[0].text + "\"\n");
}

TEST(LinkShellInstall, EveryMessageTextIsDefinedInTheKernel) {
    std::vector<std::string> arguments = {"--format", "json"};
    std::string expected;
    for (const MessageDefinition& text : evaluationTexts) {
        arguments.push_back("-e");
        arguments.push_back(text.name);
        expected += std::string("\"") + text.text + "\"\n";
    }
    const ProgramRun run = RunWithVeldrin(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
}

TEST(LinkShellDispatch, AnswersMalformedCallPacketsFailedWithNoMessageAndGoesOn) {
    const char* packets[] = {
        "CallPacket[1, {\"x\"}]",         // index past the table
        "CallPacket[-1, {\"x\"}]",        // negative index
        "CallPacket[\"0\", {\"x\"}]",     // no integer index
        "CallPacket[0, \"x\"]",           // no List
        "CallPacket[0, f[\"x\"]]",        // another head
        "CallPacket[0, {}]",              // no argument
        "CallPacket[0, {\"x\", \"y\"}]",  // two arguments
        "CallPacket[0, {1}]",             // an argument that is not a string
        "CallPacket[0, {x}]",
    };
    std::vector<std::string> arguments;
    std::string expected;
    for (const char* packet : packets) {
        arguments.push_back("-p");
        arguments.push_back(packet);
        expected += "$Failed\n";
    }
    arguments.push_back("-e");
    arguments.push_back("Veldrin::fileDNE");
    expected += "\"The file specified does not exist.\"\n";

    const ProgramRun run = RunWithVeldrin(arguments);
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
}

TEST(LinkShellServing, RefusesAResumePacketAndGoesOnServing) {
    const ProgramRun run =
        RunWithVeldrin({"--trace", "-p", "ResumePacket[$ParentLink]", "-p", "CallPacket[1, {\"x\"}]"});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(run.out, "$Failed\n");
    const std::vector<std::string> notfe = LinesStartingWith(run.err, "$ParentLink::notfe: LinkObject[");
    ASSERT_EQ(notfe.size(), 1u) << run.err;
    EXPECT_TRUE(notfe[0].ends_with("is not a front end.")) << notfe[0];
    // The request, in the order the refusal writes it.
    EXPECT_EQ(LinesStartingWith(run.err,
                                "<< EvaluatePacket[Module[{Set[me, $ParentLink]}, "
                                "CompoundExpression[Set[$ParentLink, $ParentLink], "
                                "Message[MessageName[$ParentLink, \"notfe\"], me], me]]]")
                  .size(),
              1u)
        << run.err;
    EXPECT_EQ(LinesStartingWith(run.err, ">> SuspendPacket[]").size(), 1u) << run.err;
}

TEST(LinkShellServing, APacketOfAnotherKindEndsServing) {
    const ProgramRun run = RunWithVeldrin({"-p", "EvaluatePacket[1]", "-p", "CallPacket[1, {\"x\"}]"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("broke while waiting for its answer to EvaluatePacket[1]"), std::string::npos) << run.err;
    // No quit was requested, so RunLink gives 1.
    EXPECT_NE(run.err.find("exited with code 1"), std::string::npos) << run.err;
}

TEST(LinkShellMessages, InterruptAndAbortLastOnlyForTheCallTheyArriveIn) {
    for (const char* message : {"interrupt", "abort"}) {
        const ProgramRun run = RunWithVeldrin(
            {"-m", message, "-p", "CallPacket[1, {\"x\"}]", "-p", "CallPacket[0, {1}]", "-e", "Veldrin::unknownError"});
        EXPECT_EQ(run.exitCode, 3) << message << ": " << run.err;
        EXPECT_EQ(run.out, "$Failed\n$Failed\n\"Unknown error.\"\n") << message;
        EXPECT_EQ(run.err, "") << message;
    }
}

TEST(LinkShellMessages, TerminateAtUninstallEndsTheProgramWithCodeZero) {
    const ProgramRun run = RunWithVeldrin({"--trace", "-e", "Veldrin::usage"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find(">> message terminate\n<< exit status 0\n"), std::string::npos) << run.err;
}

// Starts minikernel reading standard input, waits for the install, kills it
// and collects veldrin, which the kernel left as an orphan, as its subreaper.
TEST(LinkShellLifetime, ALinkThatBreaksEndsTheProgramWithCodeOne) {
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int inPipe[2], errPipe[2];
    ASSERT_EQ(pipe(inPipe), 0);
    ASSERT_EQ(pipe(errPipe), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, inPipe[1]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    const std::string minikernel = MinikernelPath();
    const std::string veldrin = VeldrinPath();
    char* argv[] = {const_cast<char*>(minikernel.c_str()), const_cast<char*>("--trace"), const_cast<char*>("--"),
                    const_cast<char*>(veldrin.c_str()), nullptr};
    pid_t kernel = 0;
    ASSERT_EQ(posix_spawn(&kernel, minikernel.c_str(), &actions, nullptr, argv, nullptr), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(inPipe[0]);
    close(errPipe[1]);

    std::string trace;
    while (trace.find("<< End\n") == std::string::npos) {
        char buffer[4096];
        const ssize_t got = read(errPipe[0], buffer, sizeof buffer);
        ASSERT_GT(got, 0) << trace;
        trace.append(buffer, static_cast<std::size_t>(got));
    }
    const std::size_t at = trace.find(" as process ");
    ASSERT_NE(at, std::string::npos) << trace;
    const pid_t program = static_cast<pid_t>(std::stol(trace.substr(at + 12)));

    kill(kernel, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(kernel, &status, 0), kernel);
    ASSERT_EQ(waitpid(program, &status, 0), program);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    close(inPipe[1]);
    close(errPipe[0]);
}

}  // namespace
}  // namespace veldrin::testing
