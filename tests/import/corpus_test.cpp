// Every real data set of the shared corpus, imported through minikernel and
// the program, against the answers of an independent reader.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "corpus.h"
#include "kernel_calls.h"

namespace veldrin::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The independent reader keeps rows that these files mark deleted; we skip them.
const std::map<std::string, std::size_t> kDeletedRows = {
    {"csharp-all_rand_normal_with_deleted", 1},
    {"csharp-data_page_with_deleted", 1},
    {"pandas-load_log", 9},
};

// Whether the rows of `ours` are those of `theirs` in order, less `skipped`.
bool RowsMatchSkipping(const json& ours, const json& theirs, std::size_t skipped) {
    // Skipped rows must account for the whole difference in size. The emptiness test adds a case
    // the sum lets through: no rows of ours against one of theirs with one skipped adds up, yet is
    // refused.
    if (ours.size() + skipped != theirs.size() || ours.empty() != theirs.empty()) {
        return false;
    }
    std::size_t t = 0;
    for (std::size_t o = 0; o < ours.size(); ++o, ++t) {
        // Takes the earliest equal row, which is enough to prove that ours is a subsequence. For
        // ours [h, b] and theirs [h, a, b], h matches at 0, a is passed over and b matches at 2.
        while (t < theirs.size() && ours[o] != theirs[t]) {
            ++t;
        }
        if (t == theirs.size()) {
            return false;
        }
    }
    // The first row may not be a skipped one: [a, b] against [h, a, b] gets through the walk but
    // fails here.
    return ours.empty() || ours[0] == theirs[0];
}

TEST(Corpus, EveryDataSetGivesTheIndependentAnswerOrOneCleanFailure) {
    const std::vector<fs::path> files = CorpusDataSets();
    if (files.empty()) {
        GTEST_SKIP() << "no corpus at " << CorpusFolder() << ": the shared folder is absent";
    }
    std::vector<std::string> calls;
    for (const fs::path& file : files) {
        calls.push_back(VeldrinCallOf(WindowsPathOf(file)));
    }

    SessionSettings settings;
    settings.program = VeldrinPath();
    settings.environment = {"LANG=C.UTF-8"};
    settings.options = {"--format", "json"};
    const ProgramRun run = RunCalls(settings, calls);
    ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 3) << run.err;
    const std::vector<std::string> results = ResultLines(run.out);
    // Results are paired with files by position alone, so a missing or extra line has to stop the
    // test before the loop.
    ASSERT_EQ(results.size(), files.size());

    std::size_t matched = 0;
    std::size_t failed = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string name = files[i].stem().string();
        const json ours = json::parse(results[i]);
        // A data set parses as an array, so an object can be nothing but a failure. A failed file
        // that has an answer still goes on to be compared with it.
        if (ours.is_object()) {
            EXPECT_EQ(ours, json({{"expr", "$Failed"}})) << name;
            ++failed;
        }
        const fs::path answerFile = CorpusFolder() / "expected" / (name + ".json");
        if (!fs::exists(answerFile)) {
            continue;
        }
        const json theirs = json::parse(std::ifstream(answerFile));
        const auto deleted = kDeletedRows.find(name);
        if (deleted == kDeletedRows.end()) {
            EXPECT_EQ(ours, theirs) << name;
        } else {
            EXPECT_TRUE(RowsMatchSkipping(ours, theirs, deleted->second)) << name;
        }
        matched += !ours.is_object();
    }
    // Every failure was one message and one $Failed.
    EXPECT_EQ(run.exitCode, failed > 0 ? 3 : 0);
    // Comparing the whole list also catches a second message for one call and a message with
    // another tag.
    EXPECT_EQ(LinesStartingWith(run.err, "Veldrin::"),
              std::vector<std::string>(failed, "Veldrin::unableToOpenSASDS: Unable to open SAS data set."));
    std::cout << matched << " of " << files.size() << " corpus data sets matched their answers; " << failed
              << " failed cleanly\n";
}

}  // namespace
}  // namespace veldrin::testing
