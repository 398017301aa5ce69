// Every real data set of the shared corpus through the program under Wine:
// the same answers as the native program's, and the independent reader's.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "corpus.h"
#include "wine_session.h"

namespace veldrin::windows_testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Where the Windows answer may differ from the native one, and why; the
// failure must then still be a clean one or the answer whole.
const std::map<std::string, std::string> kNownDifferences = {
    // Wine has no code page 54936: the call fails, naming the encoding.
    {"csharp-chinese_column_works", "fails: Wine lacks GB18030"},
    // Texts that hold 0x81, 0x8D, 0x8F, 0x90 or 0x9D: Windows' code page 1252
    // keeps them as U+0081 and the like, the stand-in's iconv has no character for them.
    {"pandas-test16", "answers: 1252's undefined bytes"},
};

// The independent reader keeps rows that these files mark deleted: compared
// with the native answer only, which the native corpus test holds to the reader's.
const std::set<std::string> kDeletedRows = {"csharp-all_rand_normal_with_deleted", "csharp-data_page_with_deleted",
                                            "pandas-load_log"};

TEST(WindowsCorpus, EveryDataSetAnswersAsNativelyAndAsTheIndependentReader) {
    VELDRIN_NEEDS_WINDOWS_BUILD();
    const std::vector<fs::path> files = testing::CorpusDataSets();
    if (files.empty()) {
        GTEST_SKIP() << "no corpus at " << testing::CorpusFolder() << ": the shared folder is absent";
    }
    std::vector<std::string> calls;
    for (const fs::path& file : files) {
        calls.push_back(testing::VeldrinCallOf(testing::WindowsPathOf(file)));
    }

    // Both in code page 1252: Wine's ANSI code page under C.UTF-8, the stand-in's under C.
    testing::SessionSettings native;
    native.program = testing::VeldrinPath();
    native.environment = {"LANG=C", "LC_ALL=C"};
    native.options = {"--format", "json"};
    testing::SessionSettings windows = WineSession("C.UTF-8", 1252);
    windows.options.insert(windows.options.end(), {"--format", "json"});

    const testing::ProgramRun nativeRun = testing::RunCalls(native, calls);
    const testing::ProgramRun windowsRun = testing::RunCalls(windows, calls);
    // 3: the damaged data sets of the corpus answer $Failed.
    ASSERT_EQ(nativeRun.exitCode, 3) << nativeRun.err;
    ASSERT_EQ(windowsRun.exitCode, 3) << windowsRun.err;
    const std::vector<std::string> nativeAnswers = testing::ResultLines(nativeRun.out);
    const std::vector<std::string> windowsAnswers = testing::ResultLines(windowsRun.out);
    ASSERT_EQ(nativeAnswers.size(), files.size());
    ASSERT_EQ(windowsAnswers.size(), files.size());

    std::size_t sameAsNative = 0, sameAsReader = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string name = files[i].stem().string();
        const json ours = json::parse(windowsAnswers[i]);
        const json nativeAnswer = json::parse(nativeAnswers[i]);
        const auto known = kNownDifferences.find(name);
        if (known != kNownDifferences.end()) {
            EXPECT_NE(ours, nativeAnswer) << name << " no longer differs (" << known->second << ")";
            if (known->second.starts_with("fails")) {
                EXPECT_EQ(ours, json({{"expr", "$Failed"}})) << name;
            } else {
                EXPECT_EQ(ours.size(), nativeAnswer.size()) << name;
            }
            continue;
        }
        EXPECT_EQ(ours, nativeAnswer) << name;
        sameAsNative += ours == nativeAnswer;
        const fs::path answerFile = testing::CorpusFolder() / "expected" / (name + ".json");
        if (!fs::exists(answerFile) || kDeletedRows.contains(name)) {
            continue;
        }
        const json theirs = json::parse(std::ifstream(answerFile));
        EXPECT_EQ(ours, theirs) << name;
        sameAsReader += ours == theirs;
    }
    std::cout << sameAsNative << " of " << files.size() << " corpus data sets answered under Wine as natively, "
              << sameAsReader << " as the independent reader\n";
}

}  // namespace
}  // namespace veldrin::windows_testing
