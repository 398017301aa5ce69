// Every corpus file damaged in many seeded ways, imported through minikernel in
// long sessions: each call answers, or issues exactly one unableToOpenSASDS and
// answers $Failed, and the same program serves the next call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "call_session.h"
#include "corpus.h"
#include "damage.h"
#include "file_contents.h"
#include "scratch_folder.h"

namespace veldrin::testing {
namespace {

// An unset or empty variable gives the fallback; text that does not start with a number gives 0.
unsigned FromEnvironment(const char* name, unsigned fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : fallback;
}

struct Case {
    std::string file;
    std::string how;
};

// A failed ASSERT here leaves only this function, so the remaining calls of the session are still
// checked.
void ExpectAnswerOrOneReport(const Case& c, const CallOutcome& call) {
    SCOPED_TRACE(c.file + ": " + c.how);
    if (call.answer == "$Failed") {
        ASSERT_EQ(call.messages.size(), 1u) << ::testing::PrintToString(call.messages);
        EXPECT_EQ(call.messages[0].rfind("Veldrin::unableToOpenSASDS: ", 0), 0u) << call.messages[0];
    } else {
        EXPECT_EQ(call.answer.rfind("{", 0), 0u) << call.answer.substr(0, 200);
        EXPECT_TRUE(call.messages.empty()) << ::testing::PrintToString(call.messages);
    }
}

TEST(DamagedDataSets, EveryDamagedFileIsAnsweredOrReportedAndTheProgramServesOn) {
    const auto corpus = CorpusDataSets();
    if (corpus.empty()) GTEST_SKIP() << "no corpus in " << CorpusFolder();
    // VELDRIN_DAMAGE_PER_FILE=200 for a long local run.
    const unsigned perFile = FromEnvironment("VELDRIN_DAMAGE_PER_FILE", 28);
    const unsigned seed = FromEnvironment("VELDRIN_DAMAGE_SEED", 1);
    const unsigned perSession = 150;

    ScratchFolder dir;
    const std::string good = dir.Write("good.sas7bdat", ReadFileBytes(corpus.front()));
    std::vector<Case> cases;
    std::vector<std::string> paths;
    unsigned tried = 0;
    // Runs the collected files as one session and empties the lists for the next. The intact file
    // goes last, so paths has one entry more than cases, and cases[i] describes call i.
    auto runSession = [&] {
        paths.push_back(good);
        const Session session = RunMarkedCalls(VeldrinPath(), ImportsOf(paths), 900);
        ASSERT_FALSE(session.timedOut) << "a session did not end within its deadline";
        const auto tail = [](const std::string& text) {
            return text.substr(text.size() > 1500 ? text.size() - 1500 : 0);
        };
        // An unfinished call has no entry, so the number of calls is the index of the file that
        // ended the session: after 5 finished calls it is cases[5]. If only the good file is
        // missing, there is no case to name.
        ASSERT_EQ(session.calls.size(), paths.size())
            << "the session ended with " << session.run.exitCode << " after "
            << (session.calls.size() < cases.size()
                    ? cases[session.calls.size()].file + ": " + cases[session.calls.size()].how
                    : "")
            << "\n"
            << tail(session.run.err) << "\n"
            << tail(session.run.out);
        for (std::size_t i = 0; i + 1 < paths.size(); ++i) ExpectAnswerOrOneReport(cases[i], session.calls[i]);
        // Shows that the damaged files before it left the program able to read a good one.
        EXPECT_EQ(session.calls.back().answer.rfind("{{", 0), 0u) << "the good file after the damaged ones";
        const bool anyFailed = std::any_of(session.calls.begin(), session.calls.end(),
                                           [](const CallOutcome& call) { return call.answer == "$Failed"; });
        EXPECT_EQ(session.run.exitCode, anyFailed ? 3 : 0) << tail(session.run.err);
        tried += static_cast<unsigned>(cases.size());
        cases.clear();
        paths.clear();
    };
    for (const auto& file : corpus) {
        const auto original = ReadFileBytes(file);
        for (unsigned n = 0; n < perFile; ++n) {
            // cases.size() + tried is the number of files damaged so far and keeps rising across
            // sessions. With 28 per file, the second corpus file starts at seed + 28. Repeating a
            // failure therefore takes the same corpus, count per file and seed.
            Damaged damaged = Damage(original, n, seed + static_cast<unsigned>(cases.size() + tried));
            // Names start again at d0 after each session, which has finished with its files by
            // then.
            const std::string name = "d" + std::to_string(paths.size()) + ".sas7bdat";
            paths.push_back(dir.Write(name, damaged.bytes));
            cases.push_back({file.filename().string(), damaged.how});
        }
        // Checked only between corpus files, so a session may exceed the limit: at 28 per file it
        // runs after six files, with 168 damaged data sets and the good one.
        if (paths.size() >= perSession) runSession();
        // An ASSERT inside the lambda returns from the lambda alone; without this check the loop
        // would go on with lists that were not cleared.
        if (HasFatalFailure()) return;
    }
    if (!paths.empty()) runSession();
    std::cout << tried << " damaged data sets imported (" << perFile << " per corpus file, seed " << seed << ")\n";
}

}  // namespace
}  // namespace veldrin::testing
