// Veldrin[path] when a string allocation fails, each in turn, as SQLite's fault tests
// fail the Nth allocation for N = 1, 2, ... until the call no longer meets one.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "kernel_calls.h"
#include "program_run.h"
#include "scratch_folder.h"

namespace veldrin::testing {
namespace {

// The fixture program reports a call that leaves objects or strings behind on this line.
constexpr char kLeakReport[] = "outlived the call";

// What a call answers for want of memory: outside the connection and the reading, the
// import's own; in them, the step's failure, as for any other COM error there.
const std::string kOutOfMemoryMessages[] = {
    "Veldrin::unableToAllocMem: Unable to allocate memory.",
    "Veldrin::unableToConnect: Unable to connect to SAS Integration Technologies.",
    "Veldrin::unableToOpenSASDS: Unable to open SAS data set.",
};

TEST(OutOfMemory, EachFailedStringAllocationGivesItsOneMessageOrTheWholeAnswer) {
    const ScratchFolder scratch;
    std::ofstream(scratch.path() / "values.sas7bdat");
    SessionSettings settings;
    settings.program = FixturesPath();
    settings.folder = scratch.path();
    const std::string call = VeldrinCallOf(WindowsPathOf(scratch.path()) + "\\values.sas7bdat");

    const ProgramRun whole = RunCalls(settings, {call});
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    const std::vector<std::string> answer = ResultLines(whole.out);
    ASSERT_EQ(answer.size(), 1u) << whole.out;

    // For each N, only these outcomes: $Failed with exactly one of the messages above, or
    // the whole answer with no message. Never a crash, a leak or another answer.
    int failures = 0;
    bool answered = false;
    for (int n = 1; n <= 1000 && !answered; ++n) {
        settings.environment = {"VELDRIN_FIXTURE_FAIL_STRING=" + std::to_string(n)};
        const ProgramRun run = RunCalls(settings, {call});
        const std::string what = "string allocation " + std::to_string(n) + " failing: " + run.err;
        EXPECT_EQ(run.err.find(kLeakReport), std::string::npos) << what;
        const std::vector<std::string> messages = LinesStartingWith(run.err, "Veldrin::");
        if (run.exitCode == 0) {
            EXPECT_EQ(ResultLines(run.out), answer) << what;
            EXPECT_TRUE(messages.empty()) << what;
            answered = true;
            continue;
        }
        ASSERT_EQ(run.exitCode, 3) << what;
        ASSERT_EQ(messages.size(), 1u) << what;
        EXPECT_TRUE(std::find(std::begin(kOutOfMemoryMessages), std::end(kOutOfMemoryMessages), messages[0]) !=
                    std::end(kOutOfMemoryMessages))
            << what;
        failures += messages[0] == kOutOfMemoryMessages[0] ? 1 : 0;
        EXPECT_EQ(ResultLines(run.out), std::vector<std::string>{"$Failed"}) << what;
    }
    EXPECT_TRUE(answered) << "the call never got past its failing allocations";
    EXPECT_GT(failures, 0) << "no failed allocation reached unableToAllocMem";
}

}  // namespace
}  // namespace veldrin::testing
