// Every real data set of the shared corpus, read to the answer an independent
// reader gives; the files without an answer read or fail cleanly.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "corpus.h"
#include "dataset_json.h"

namespace fs = std::filesystem;

namespace {

using veldrin::testing::CorpusDataSets;
using veldrin::testing::CorpusFolder;

std::optional<nlohmann::json> ExpectedFor(const fs::path& file) {
    const fs::path answer = CorpusFolder() / "expected" / (file.stem().string() + ".json");
    if (!fs::exists(answer)) return std::nullopt;
    std::ifstream in(answer);
    return nlohmann::json::parse(in);
}

// Values equal as the answers mean them: numbers bit for bit.
bool SameValue(const nlohmann::json& got, const nlohmann::json& want) {
    if (want.is_number() && got.is_number()) {
        return std::bit_cast<std::uint64_t>(got.get<double>()) == std::bit_cast<std::uint64_t>(want.get<double>());
    }
    return got == want;
}

bool SameRow(const nlohmann::json& got, const nlohmann::json& want) {
    if (got.size() != want.size()) return false;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (!SameValue(got[i], want[i])) return false;
    }
    return true;
}

std::string FirstDifference(const nlohmann::json& got, const nlohmann::json& want) {
    for (std::size_t r = 0; r < std::min(got.size(), want.size()); ++r) {
        if (!SameRow(got[r], want[r])) {
            return "row " + std::to_string(r) + ": got " + got[r].dump() + ", want " + want[r].dump();
        }
    }
    return "got " + std::to_string(got.size()) + " lists, want " + std::to_string(want.size());
}

// The answers come from readers that keep deleted rows: ours must be theirs
// with exactly the deleted rows left out, the rest in order.
bool IsTheirsWithoutDeleted(const nlohmann::json& got, const nlohmann::json& want, std::size_t deleted) {
    if (got.size() + deleted != want.size()) return false;
    std::size_t w = 0;
    for (std::size_t g = 0; g < got.size(); ++g, ++w) {
        while (w < want.size() && !SameRow(got[g], want[w])) ++w;
        if (w == want.size()) return false;
    }
    return true;
}

class CorpusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (CorpusDataSets().empty()) GTEST_SKIP() << "no corpus at " << CorpusFolder() << " (set VELDRIN_SHARED_DIR)";
    }
};

TEST_F(CorpusTest, AnsweredFilesReadToTheAnswer) {
    int matched = 0, answered = 0;
    for (const fs::path& file : CorpusDataSets()) {
        const auto expected = ExpectedFor(file);
        if (!expected) continue;
        ++answered;
        SCOPED_TRACE(file.filename().string());
        try {
            const sas::DataSet dataSet = sas::DataSet::Open(file.string(), file.filename().string());
            const nlohmann::json got = sas::testing::ToJson(dataSet);
            if (got.size() == expected->size() && std::equal(got.begin(), got.end(), expected->begin(), SameRow)) {
                ++matched;
                continue;
            }
            const std::size_t announced = expected->empty() ? 0 : expected->size() - 1;
            const std::size_t deleted = announced > dataSet.rowCount() ? announced - dataSet.rowCount() : 0;
            EXPECT_TRUE(deleted > 0 && IsTheirsWithoutDeleted(got, *expected, deleted))
                << FirstDifference(got, *expected);
            if (deleted > 0)
                std::cout << file.filename().string() << ": matches with " << deleted << " deleted row(s) left out\n";
        } catch (const sas::FormatError& error) {
            ADD_FAILURE() << error.what();
        }
    }
    std::cout << matched << " of " << answered << " answered files match exactly\n";
}

TEST_F(CorpusTest, UnansweredFilesReadOrFailCleanly) {
    for (const fs::path& file : CorpusDataSets()) {
        if (ExpectedFor(file)) continue;
        try {
            const sas::DataSet dataSet = sas::DataSet::Open(file.string(), file.filename().string());
            const nlohmann::json got = sas::testing::ToJson(dataSet);
            std::cout << file.filename().string() << ": " << dataSet.rowCount() << " rows, " << dataSet.columns().size()
                      << " columns\n";
        } catch (const sas::FormatError& error) {
            EXPECT_GT(std::strlen(error.what()), file.filename().string().size()) << "a message that says what failed";
            std::cout << file.filename().string() << ": " << error.what() << "\n";
        }
    }
}

}  // namespace
