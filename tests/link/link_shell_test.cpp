// The link shell end to end: veldrin launched by minikernel over a real link.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>

#include "child_process.h"
#include "file_contents.h"
#include "program_run.h"
#include "scratch_folder.h"

namespace veldrin::testing {
namespace {

// Runs veldrin under minikernel and judges it by the exit code, the printed results and the error
// stream, which carries the trace when --trace is given. In a trace, "<<" marks what the program
// sends and ">>" what the kernel sends. The table of message texts is the expectation of both
// install tests, so its order must be the order in which veldrin sends them. The later tests cover
// malformed and unexpected packets, messages sent during calls, and the ways the program ends.
struct MessageDefinition {
    const char* name;
    const char* text;
};

const MessageDefinition kEvaluationTexts[] = {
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
    for (const MessageDefinition& text : kEvaluationTexts) {
        // The trace shows each text as a quoted string, so the quotes inside it appear escaped: <<
        // "Veldrin::fileDNE = \"The file specified does not exist.\"".
        expected.push_back(std::string("<< \"") + text.name + " = \\\"" + text.text + "\\\"\"");
    }
    expected.push_back("<< End");
    std::vector<std::string> received = LinesStartingWith(run.err, "<< ");
    // Must come before the resize below, which would fill a list that is too short with empty
    // strings. The one extra line is the launch line.
    ASSERT_GE(received.size(), expected.size() + 1) << run.err;
    // The first line names the launched process.
    received.erase(received.begin());
    // Drops what follows the install, such as the exit status line, which also begins with "<< ".
    received.resize(expected.size());
    EXPECT_EQ(received, expected);
    EXPECT_EQ(run.out, std::string("\"") + kEvaluationTexts[0].text + "\"\n");
}

TEST(LinkShellInstall, EveryMessageTextIsDefinedInTheKernel) {
    std::vector<std::string> arguments = {"--format", "json"};
    std::string expected;
    for (const MessageDefinition& text : kEvaluationTexts) {
        arguments.push_back("-e");
        arguments.push_back(text.name);
        expected += std::string("\"") + text.text + "\"\n";
    }
    // A single run evaluates all ten names, so the output must hold the texts in table order, one
    // to a line.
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
    // A query after the malformed packets shows that the session outlived them.
    arguments.push_back("-e");
    arguments.push_back("Veldrin::fileDNE");
    expected += "\"The file specified does not exist.\"\n";

    const ProgramRun run = RunWithVeldrin(arguments);
    // Code 3 goes with a run in which an answer was $Failed, even though the last query succeeded.
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
}

TEST(LinkShellServing, RefusesAResumePacketAndGoesOnServing) {
    const ProgramRun run =
        RunWithVeldrin({"--trace", "-p", "ResumePacket[$ParentLink]", "-p", "CallPacket[1, {\"x\"}]"});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    // The one $Failed belongs to the CallPacket. The refused ResumePacket prints no result, and
    // the answer after it shows that serving went on.
    EXPECT_EQ(run.out, "$Failed\n");
    const std::vector<std::string> notfe = LinesStartingWith(run.err, "$ParentLink::notfe: LinkObject[");
    ASSERT_EQ(notfe.size(), 1u) << run.err;
    // The link's own text in the middle of the line differs from run to run, so only its beginning
    // and end are compared.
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
    // Had the program gone on serving, the CallPacket would have printed $Failed here.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("broke while waiting for its answer to EvaluatePacket[1]"), std::string::npos) << run.err;
    // No quit was requested, so RunLink gives 1.
    EXPECT_NE(run.err.find("exited with code 1"), std::string::npos) << run.err;
}

TEST(LinkShellMessages, InterruptAndAbortLastOnlyForTheCallTheyArriveIn) {
    for (const char* message : {"interrupt", "abort"}) {
        // Both packets are malformed, so each answers $Failed without needing a data set. The
        // second has no message of its own and would show an effect left over from the first.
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
    // The status must directly follow the terminate message in the trace. Code 0 depends on that
    // message: a link that merely breaks gives 1, as the last test shows.
    EXPECT_NE(run.err.find(">> message terminate\n<< exit status 0\n"), std::string::npos) << run.err;
}

// Starts minikernel reading standard input, waits for the install, kills it
// and collects veldrin, which the kernel left as an orphan, as its subreaper.
TEST(LinkShellLifetime, ALinkThatBreaksEndsTheProgramWithCodeOne) {
    // Must be set before the kernel dies. Otherwise the orphaned program would pass to another
    // parent, and this process could not wait for its exit code.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const ScratchFolder folder;
    const std::filesystem::path input = folder.path() / "in", errors = folder.path() / "err";
    // On Linux a FIFO opened for both reading and writing, as below, does not wait for another
    // end; a one-way open would block here, before minikernel is started.
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    // Held open for the whole test, so that the kernel's input never ends.
    const int holder = open(input.c_str(), O_RDWR | O_CLOEXEC);
    ChildProcess kernel({MinikernelPath(), "--trace", "--", VeldrinPath()}, {}, "/dev/null", errors, input);
    std::string trace;
    // Killing the kernel before "<< End" would test a broken install instead of a program that is
    // serving. The file is read afresh on each try because the trace is still growing.
    ASSERT_TRUE(WaitUntil(30, [&] {
        trace = ReadFileText(errors);
        return trace.find("<< End\n") != std::string::npos;
    })) << trace;
    const std::size_t at = trace.find(" as process ");
    ASSERT_NE(at, std::string::npos) << trace;
    // The searched text is 12 characters long, so at + 12 is the first digit; stol stops at the
    // first character that is not a digit.
    const pid_t program = static_cast<pid_t>(std::stol(trace.substr(at + 12)));

    // SIGKILL cannot be caught, so minikernel gets no chance to send a terminate message, and the
    // program sees only a broken link.
    kernel.Kill(SIGKILL);
    // A death by signal is reported as 128 plus its number, here 128 + 9 = 137.
    EXPECT_EQ(kernel.Wait(10), 128 + SIGKILL);
    EXPECT_EQ(WaitForPid(program, 10), 1);
    close(holder);
}

}  // namespace
}  // namespace veldrin::testing
