// Every real data set of the shared corpus, read to the answer an independent
// reader gives; the files without an answer read or fail cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "corpus.h"
#include "dataset_json.h"
#include "file_contents.h"

namespace fs = std::filesystem;

namespace {

using veldrin::testing::ReadFileBytes;

using veldrin::testing::CorpusDataSets;
using veldrin::testing::CorpusFolder;

// Checks the reader against JSON answers kept beside the corpus, and against copies of two corpus
// files altered in memory. The answer lookup gives nullopt when no JSON has the data set's stem,
// which splits the files between the test that compares and the test that accepts a read or a
// FormatError. Comparison runs list by list, the column names being list 0, and a mismatch gets a
// second chance as a result that lacks just the deleted rows. The altered copies are compared with
// the reading of the unaltered file, so they need no answer file.
std::optional<nlohmann::json> ExpectedFor(const fs::path& file) {
    const fs::path answer = CorpusFolder() / "expected" / (file.stem().string() + ".json");
    if (!fs::exists(answer)) return std::nullopt;
    std::ifstream in(answer);
    return nlohmann::json::parse(in);
}

// Values equal as the answers mean them: numbers bit for bit.
bool SameValue(const nlohmann::json& got, const nlohmann::json& want) {
    // An answer written as 5 parses as an integer, so both sides become doubles before their bits
    // are compared. Plain == would let 0.0 pass for -0.0.
    if (want.is_number() && got.is_number()) {
        return std::bit_cast<std::uint64_t>(got.get<double>()) == std::bit_cast<std::uint64_t>(want.get<double>());
    }
    return got == want;
}

bool SameRow(const nlohmann::json& got, const nlohmann::json& want) {
    // The widths must agree before the loop, since indexing a const JSON array past its end is not
    // checked.
    if (got.size() != want.size()) return false;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (!SameValue(got[i], want[i])) return false;
    }
    return true;
}

std::string FirstDifference(const nlohmann::json& got, const nlohmann::json& want) {
    // Index 0 is the list of names, so "row 1" in the message is the first data row. When the
    // shared lists agree, the two lengths are the difference.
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
    // The sizes fix how many lists may be skipped. With got {names, A, C}, want {names, A, B, C}
    // and deleted 1, 3 + 1 equals 4, and the walk below steps over B to pair C with C.
    if (got.size() + deleted != want.size()) return false;
    std::size_t w = 0;
    // w moves on after a match too, so one wanted row cannot stand for two equal rows of ours.
    // Taking the earliest match leaves the most rows for the rest.
    for (std::size_t g = 0; g < got.size(); ++g, ++w) {
        while (w < want.size() && !SameRow(got[g], want[w])) ++w;
        if (w == want.size()) return false;
    }
    return true;
}

class CorpusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so a machine without the corpus
        // reports skips instead of passes.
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
        // The exception is caught per file, so one unreadable file is a failure under its own
        // trace and the loop still reaches the rest.
        try {
            const sas::DataSet dataSet = sas::DataSet::Open(file.string(), file.filename().string());
            const nlohmann::json got = sas::testing::ToJson(dataSet);
            if (got.size() == expected->size() && std::equal(got.begin(), got.end(), expected->begin(), SameRow)) {
                ++matched;
                continue;
            }
            // The names list is not a row, and an empty answer must not wrap the unsigned
            // subtraction. An answer of 11 lists announces 10 rows; if we count 8, deleted becomes
            // 2.
            const std::size_t announced = expected->empty() ? 0 : expected->size() - 1;
            const std::size_t deleted = announced > dataSet.RowCount() ? announced - dataSet.RowCount() : 0;
            EXPECT_TRUE(deleted > 0 && IsTheirsWithoutDeleted(got, *expected, deleted))
                << FirstDifference(got, *expected);
            if (deleted > 0)
                std::cout << file.filename().string() << ": matches with " << deleted << " deleted row(s) left out\n";
        } catch (const sas::FormatError& error) {
            ADD_FAILURE() << error.what();
        }
    }
    // Files that match with deleted rows left out pass but are not in this count.
    std::cout << matched << " of " << answered << " answered files match exactly\n";
}

// Where the rows of a 32-bit mix page start when the pointers end 4 bytes short
// of an 8-byte boundary: SAS pads (with anything), Stat/Transfer does not. The
// cases are pandas-airline (release 9.0000M0, 13 pointers, rows at 184 after a
// zero pad) written over as each writer would have written it.
TEST_F(CorpusTest, MixPageRowsStartWhereTheirWriterPutThem) {
    const fs::path airline = CorpusFolder() / "pandas-airline.sas7bdat";
    if (!fs::exists(airline)) GTEST_SKIP() << "no pandas-airline in the corpus";
    const std::vector<std::uint8_t> original = ReadFileBytes(airline);
    // Within the page the pointers end at 24 + 13 * 12 = 180, which is 4 short of the 8-byte
    // boundary at 184.
    constexpr std::size_t kRelease = 216, kPage = 1024, kPointersEnd = kPage + 24 + 13 * 12, kRowLength = 44;
    // This byte counts the 13 pointers and the rows together; the ASSERT on want's size below
    // confirms the result.
    const std::size_t rows = original[kPage + 18] - 13u;
    const auto release = [](std::vector<std::uint8_t> bytes, std::string_view name) {
        // The new release has the same 8 characters as the old one, so nothing after it shifts.
        // The vector is taken by value, which leaves original untouched and lets the helpers nest.
        std::copy(name.begin(), name.end(), bytes.begin() + kRelease);
        return bytes;
    };
    const auto pad = [](std::vector<std::uint8_t> bytes, std::uint8_t fill) {
        std::fill_n(bytes.begin() + kPointersEnd, 4, fill);
        return bytes;
    };
    // The rows moved 4 bytes up, to right after the pointers; YEAR's bytes are not zero.
    std::vector<std::uint8_t> unaligned = original;
    // The source is original, so the overlap of the two ranges does no harm. Rows go from page
    // offset 184 to 180, and the last 4 bytes of their old place stay behind.
    std::copy_n(original.begin() + kPointersEnd + 4, rows * kRowLength, unaligned.begin() + kPointersEnd);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // The first two cases keep release 9.0000M0 and differ in where the rows start; the third
    // changes the release and fills the pad with bytes that are neither zero nor blank.
    const std::vector<Case> cases = {
        {"Stat/Transfer, rows right after the pointers", unaligned},
        {"Stat/Transfer, a pad of blanks", pad(original, ' ')},
        {"SAS, a pad of other bytes", pad(release(original, "9.0401M6"), 0xAB)},
    };
    const nlohmann::json want = sas::testing::ToJson(sas::DataSet::FromBuffer(original, "pandas-airline.sas7bdat"));
    ASSERT_EQ(want.size(), rows + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const nlohmann::json got = sas::testing::ToJson(sas::DataSet::FromBuffer(c.bytes, "pandas-airline.sas7bdat"));
        EXPECT_EQ(got, want) << FirstDifference(got, want);
    }
}

// csharp-doubles (32-bit, CHAR-compressed) stores 16 of its 25 rows as they
// are; each begins in turn with a 4-byte signature and is still a row.
TEST_F(CorpusTest, Rows32BitStoredAsTheyAreAreRowsWhateverTheirFirstBytes) {
    const fs::path doubles = CorpusFolder() / "csharp-doubles.sas7bdat";
    if (!fs::exists(doubles)) GTEST_SKIP() << "no csharp-doubles in the corpus";
    const std::vector<std::uint8_t> original = ReadFileBytes(doubles);
    const auto u32 = [&](std::size_t at) {
        std::uint32_t value;
        std::memcpy(&value, original.data() + at, 4);
        return value;
    };
    // The header length is also where the first page begins.
    const std::size_t page = u32(196), rowLength = 96;
    std::vector<std::size_t> storedRows;  // where each row stored as it is begins
    for (std::size_t i = 0; i < original[page + 20]; ++i) {
        const std::size_t pointer = page + 24 + 12 * i;
        const std::uint32_t offset = u32(pointer);
        // A stored row has a pointer with the full row length, 0 in the compression byte and 1 in
        // the type byte. The bound on its first 4 bytes leaves out entries that already begin like
        // a signature, as the signatures tried below are all 0xF6F6F6F6 or higher.
        if (u32(pointer + 4) == rowLength && original[pointer + 8] == 0 && original[pointer + 9] == 1 &&
            u32(page + offset) < 0xF6F6F6F6) {
            storedRows.push_back(page + offset);
        }
    }
    // Guards the filter above: with a wrong selection the loop would overwrite something other
    // than rows.
    ASSERT_EQ(storedRows.size(), 16u);
    const nlohmann::json want = sas::testing::ToJson(sas::DataSet::FromBuffer(original, "csharp-doubles.sas7bdat"));
    for (const std::uint32_t signature :
         {0xF7F7F7F7u, 0xF6F6F6F6u, 0xFFFFFC00u, 0xFFFFFBFEu, 0xFFFFFFFCu, 0xFFFFFFFDu, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        for (const std::size_t row : {storedRows.front(), storedRows.back()}) {
            SCOPED_TRACE(std::to_string(signature) + " at " + std::to_string(row));
            std::vector<std::uint8_t> bytes = original;
            std::memcpy(bytes.data() + row, &signature, 4);
            const nlohmann::json got = sas::testing::ToJson(sas::DataSet::FromBuffer(bytes, "csharp-doubles.sas7bdat"));
            ASSERT_EQ(got.size(), want.size());
            // The signature changes the values of one row, so exactly one list should be absent
            // from want. A count of 0 would mean the overwrite had not reached a row, more than 1
            // that other rows were disturbed.
            EXPECT_EQ(
                std::count_if(got.begin(), got.end(),
                              [&](const auto& r) { return std::find(want.begin(), want.end(), r) == want.end(); }),
                1);
        }
    }
}

TEST_F(CorpusTest, UnansweredFilesReadOrFailCleanly) {
    for (const fs::path& file : CorpusDataSets()) {
        if (ExpectedFor(file)) continue;
        try {
            const sas::DataSet dataSet = sas::DataSet::Open(file.string(), file.filename().string());
            // The JSON is built to make the reader walk the rows and decode their values; its
            // content is not checked.
            const nlohmann::json got = sas::testing::ToJson(dataSet);
            std::cout << file.filename().string() << ": " << dataSet.RowCount() << " rows, " << dataSet.Columns().size()
                      << " columns\n";
        } catch (const sas::FormatError& error) {
            // The message has to be longer than the file name, so a bare name does not pass.
            EXPECT_GT(std::strlen(error.what()), file.filename().string().size()) << "a message that says what failed";
            std::cout << file.filename().string() << ": " << error.what() << "\n";
        }
    }
}

}  // namespace
