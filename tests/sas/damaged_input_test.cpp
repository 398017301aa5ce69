// Damaged and foreign files fail with a message that names the file and the
// place; the fuzzer's regression inputs replay through its own entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "file_contents.h"
#include "read_everything.h"
#include "sas/cursor.h"
#include "sas/dataset.h"
#include "scratch_folder.h"
#include "written_data_set.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

using veldrin::testing::ReadFileBytes;

// Reads every value; returns the failure message, empty when it read.
std::string ReadAll(std::span<const std::uint8_t> bytes) {
    try {
        const sas::DataSet dataSet = sas::DataSet::FromBuffer(bytes, "cars.sas7bdat");
        sas::Cursor cursor(dataSet);
        while (cursor.Next()) {
            for (std::size_t c = 0; c < dataSet.Columns().size(); ++c) {
                double value;
                if (dataSet.Columns()[c].kind == sas::ColumnKind::Number)
                    cursor.Number(c, value);
                else
                    cursor.Text(c);
            }
        }
        return {};
    } catch (const sas::FormatError& error) {
        return error.what();
    }
}

fs::path CorpusFile(const char* name) {
    return fs::path(VELDRIN_SHARED_DIR) / "corpus" / name;
}

TEST(SasDamagedInputTest, ForeignFilesAreNotSasDataSets) {
    const std::vector<std::string> inputs = {"", "hello", std::string(4096, '\0'), std::string(2000, 'x')};
    for (const std::string& input : inputs) {
        const std::string message = ReadAll({reinterpret_cast<const std::uint8_t*>(input.data()), input.size()});
        EXPECT_EQ(message, "cars.sas7bdat: not a SAS data set (no SAS7BDAT signature)");
    }
}

TEST(SasDamagedInputTest, MissingFileSaysWhichAndWhy) {
    try {
        sas::DataSet::Open("/nonexistent/x.sas7bdat", "x.sas7bdat");
        FAIL() << "opened a missing file";
    } catch (const sas::FormatError& error) {
        EXPECT_STREQ(error.what(), "x.sas7bdat: cannot open the file (No such file or directory)");
    }
}

// Cut anywhere, uncompressed and compressed files fail cleanly or read fewer
// pages' worth, and a failure leaves the next file readable.
TEST(SasDamagedInputTest, TruncatedFilesFailCleanlyAndTheNextFileStillReads) {
    for (const char* name : {"pandas-test1.sas7bdat", "pandas-test2.sas7bdat", "pandas-test13.sas7bdat"}) {
        if (!fs::exists(CorpusFile(name))) GTEST_SKIP() << "no corpus at " << CorpusFile("");
        const auto bytes = ReadFileBytes(CorpusFile(name));
        for (std::size_t cut = 0; cut < bytes.size(); cut += 997) {
            const std::string message = ReadAll(std::span(bytes).first(cut));
            if (!message.empty()) {
                EXPECT_EQ(message.find("cars.sas7bdat"), 0u) << message;
            }
        }
        EXPECT_EQ(ReadAll(bytes), "") << name;
    }
}

TEST(SasDamagedInputTest, APointerPastThePageIsReportedWithItsPlace) {
    if (!fs::exists(CorpusFile("pandas-test1.sas7bdat"))) GTEST_SKIP() << "no corpus at " << CorpusFile("");
    auto bytes = ReadFileBytes(CorpusFile("pandas-test1.sas7bdat"));  // 32-bit, little-endian
    const std::size_t headerLength = bytes[196] | bytes[197] << 8 | bytes[198] << 16;
    const std::size_t firstPointer = headerLength + 24;
    bytes[firstPointer + 0] = 0x70;  // offset 70000 in a page of 65536
    bytes[firstPointer + 1] = 0x11;
    bytes[firstPointer + 2] = 0x01;
    bytes[firstPointer + 3] = 0x00;
    EXPECT_EQ(
        ReadAll(bytes).rfind("page 1 of cars.sas7bdat: subheader pointer 1 points past the page (offset 70000", 0), 0u)
        << ReadAll(bytes);
}

// Five rows of one number, 1 to 5, on the mix page (page 1) or in compressed subheaders.
std::vector<std::uint8_t> FiveRows(sasgen::Compression compression, std::uint64_t announcedDeleted) {
    std::vector<std::vector<sasgen::Value>> rows;
    for (int i = 1; i <= 5; ++i) rows.push_back({double(i)});
    return sas::testing::WrittenDataSet({{"ID", sasgen::ColumnType::Number, 8, "", ""}}, rows,
                                        {.compression = compression, .announced_deleted_rows = announcedDeleted});
}

constexpr std::size_t kHeader = 8192, kPageType = 32, kSubheaderCount = 36, kPageHeader = 40, kPointer = 24;

// Sets the mix page's deleted-rows flag and marks the first `marked` rows in its
// bitmap, which ends where the page's subheaders begin.
std::vector<std::uint8_t> MarkDeleted(std::vector<std::uint8_t> bytes, std::size_t marked) {
    std::uint8_t* page = bytes.data() + kHeader;
    page[kPageType] |= 0x80;
    std::size_t subheadersStart = bytes.size() - kHeader;
    for (std::size_t i = 0; i < page[kSubheaderCount]; ++i) {
        std::uint64_t offset = 0;
        std::memcpy(&offset, page + kPageHeader + i * kPointer, 8);
        subheadersStart = std::min<std::size_t>(subheadersStart, offset);
    }
    std::uint64_t mixRows = 0;  // the row size subheader's slots of a mix page
    std::uint64_t firstOffset = 0;
    std::memcpy(&firstOffset, page + kPageHeader, 8);
    std::memcpy(&mixRows, page + firstOffset + 120, 8);
    std::uint8_t* flags = page + subheadersStart - (mixRows + 7) / 8;
    for (std::size_t r = 0; r < marked; ++r) flags[r / 8] |= static_cast<std::uint8_t>(0x80 >> (r % 8));
    return bytes;
}

// The deleted rows the pages mark must be the number the row size subheader
// announces: fewer would leave rows of the file out of the answer.
TEST(SasDamagedInputTest, DeletedRowsDisagreeingWithTheAnnouncedCountFailWithBoth) {
    using sasgen::Compression;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"none marked, no flag", FiveRows(Compression::None, 2),
         "cars.sas7bdat: the row size subheader announces 2 deleted rows of 5, the pages mark 0 deleted"},
        {"none marked under the flag", MarkDeleted(FiveRows(Compression::None, 2), 0),
         "cars.sas7bdat: the row size subheader announces 2 deleted rows of 5, the pages mark 0 deleted"},
        {"one of two marked", MarkDeleted(FiveRows(Compression::None, 2), 1),
         "cars.sas7bdat: the row size subheader announces 2 deleted rows of 5, the pages mark 1 deleted"},
        {"more marked than announced", MarkDeleted(FiveRows(Compression::None, 1), 2),
         "cars.sas7bdat: the row size subheader announces 1 deleted rows of 5, the pages mark 2 deleted"},
        {"compressed, none marked", FiveRows(Compression::Char, 2),
         "cars.sas7bdat: the row size subheader announces 2 deleted rows of 5, the pages mark 0 deleted"},
        {"as announced", MarkDeleted(FiveRows(Compression::None, 2), 2), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadAll(c.bytes), c.message);
    }
}

// In a compressed file a row that did not compress is a row by its pointer,
// whatever its first bytes: here they are each signature in turn.
TEST(SasDamagedInputTest, ARowStoredAsItIsIsARowWhateverItsFirstBytes) {
    const std::vector<std::string> texts = {"Qz7#kW2!pL9@xV4$", "Hm3%tR8^bN1&cJ6*", "Ys5(gD0)fU2+eA7="};
    std::vector<std::vector<sasgen::Value>> rows;
    for (const std::string& text : texts) rows.push_back({std::string_view(text)});
    const auto written = sas::testing::WrittenDataSet({{"T", sasgen::ColumnType::Text, 16, "", ""}}, rows,
                                                      {.compression = sasgen::Compression::Char});
    const std::string last = texts.back();
    const auto at = std::search(written.begin(), written.end(), last.begin(), last.end());
    ASSERT_NE(at, written.end()) << "the last row did not stay as it is";
    const std::vector<std::string> signatures = {
        "\xF7\xF7\xF7\xF7\0\0\0\0"s,         "\xF6\xF6\xF6\xF6\0\0\0\0"s,         "\0\xFC\xFF\xFF\xFF\xFF\xFF\xFF"s,
        "\xFE\xFB\xFF\xFF\xFF\xFF\xFF\xFF"s, "\xFC\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s, "\xFD\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s,
        "\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s};
    for (const std::string& signature : signatures) {
        SCOPED_TRACE(testing::PrintToString(signature));
        std::vector<std::uint8_t> bytes = written;
        std::copy(signature.begin(), signature.end(), bytes.begin() + (at - written.begin()));
        const sas::DataSet dataSet = sas::DataSet::FromBuffer(bytes, "cars.sas7bdat");
        sas::Cursor cursor(dataSet);
        std::vector<std::string> got;
        while (cursor.Next()) got.emplace_back(cursor.Text(0));
        EXPECT_EQ(got, (std::vector<std::string>{texts[0], texts[1], signature + last.substr(8)}));
    }
}

// 3000 rows of a number and a text of 1000 bytes, CHAR-compressed on pages of
// 4 KiB: many more pages than are read ahead, and more rows a page than are
// decoded ahead, so the walk decodes a page's last rows itself.
constexpr int kManyRows = 3000;
constexpr std::size_t kSmallPage = 4096;

std::vector<std::uint8_t> ManyPages() {
    std::vector<std::vector<sasgen::Value>> rows;
    std::vector<std::string> texts;
    for (int i = 0; i < kManyRows; ++i) texts.push_back("row " + std::to_string(i));
    for (int i = 0; i < kManyRows; ++i) rows.push_back({double(i), std::string_view(texts[i])});
    return sas::testing::WrittenDataSet(
        {{"ID", sasgen::ColumnType::Number, 8, "", ""}, {"T", sasgen::ColumnType::Text, 1000, "", ""}}, rows,
        {.compression = sasgen::Compression::Char, .page_size = kSmallPage});
}

// A page's row subheaders: the byte offset of each pointer in the file.
std::vector<std::size_t> RowPointers(const std::vector<std::uint8_t>& bytes, std::size_t page) {
    const std::size_t start = kHeader + page * kSmallPage;
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < bytes[start + kSubheaderCount]; ++i) {
        const std::size_t pointer = start + kPageHeader + i * kPointer;
        if (bytes[pointer + 16] == 4) found.push_back(pointer);
    }
    return found;
}

// Reads the IDs in order up to a failure; the IDs must be 0, 1, 2, ...
std::pair<int, std::string> RowsBeforeFailure(const std::vector<std::uint8_t>& bytes) {
    int rows = 0;
    try {
        const sas::DataSet dataSet = sas::DataSet::FromBuffer(bytes, "cars.sas7bdat");
        sas::Cursor cursor(dataSet);
        double id = -1;
        while (cursor.Next()) {
            EXPECT_TRUE(cursor.Number(0, id) && id == rows) << "row " << rows << " reads as " << id;
            EXPECT_EQ(cursor.Text(1), "row " + std::to_string(rows));
            ++rows;
        }
    } catch (const sas::FormatError& error) {
        return {rows, error.what()};
    }
    return {rows, ""};
}

// A damaged page far into the file fails at the same place as the walk meets
// it, with every row before it read: a row that does not decode, decoded
// ahead or by the walk, and a page that does not parse.
TEST(SasDamagedInputTest, ALaterPageFailsWhereItIsDamagedAfterEveryRowBeforeIt) {
    const std::vector<std::uint8_t> written = ManyPages();
    const std::size_t pages = (written.size() - kHeader) / kSmallPage;
    std::size_t page = pages - 2;
    ASSERT_GE(page, 20u) << "the rows take too few pages";
    int rowsBefore = 0;
    for (std::size_t p = 0; p < page; ++p) rowsBefore += static_cast<int>(RowPointers(written, p).size());
    const std::vector<std::size_t> rows = RowPointers(written, page);
    ASSERT_GE(rows.size(), 40u);
    const std::string where = "page " + std::to_string(page + 1) + " of cars.sas7bdat";

    EXPECT_EQ(RowsBeforeFailure(written), std::make_pair(kManyRows, ""s));
    for (const std::size_t row : {std::size_t{1}, std::size_t{39}}) {
        SCOPED_TRACE("row subheader " + std::to_string(row + 1) + " of the page");
        std::vector<std::uint8_t> bytes = written;
        std::uint64_t offset = 0;
        std::memcpy(&offset, &bytes[rows[row]], 8);
        bytes[kHeader + page * kSmallPage + offset] = 0x30;  // no such command
        const std::size_t pointer = (rows[row] - kHeader - page * kSmallPage - kPageHeader) / kPointer + 1;
        const auto [read, message] = RowsBeforeFailure(bytes);
        EXPECT_EQ(read, rowsBefore + static_cast<int>(row));
        EXPECT_EQ(message.rfind(where + ", row subheader " + std::to_string(pointer) + ": ", 0), 0u) << message;
    }
    std::vector<std::uint8_t> bytes = written;
    const std::uint64_t past = 70000;
    std::memcpy(&bytes[kHeader + page * kSmallPage + kPageHeader], &past, 8);
    const auto [read, message] = RowsBeforeFailure(bytes);
    EXPECT_EQ(read, rowsBefore);
    EXPECT_EQ(message.rfind(where + ": subheader pointer 1 points past the page (offset 70000", 0), 0u) << message;
}

// A file cut short after it was opened fails at its first missing page, with
// every row of the pages before it read, though the pages ahead are read many
// at a time and the read that meets the cut holds pages that are all there.
TEST(SasDamagedInputTest, AFileCutShortOnceOpenFailsAtItsFirstMissingPageAfterEveryRowBeforeIt) {
    const std::vector<std::uint8_t> written = ManyPages();
    const std::size_t page = (written.size() - kHeader) / kSmallPage - 3;
    int rowsBefore = 0;
    for (std::size_t p = 0; p < page; ++p) rowsBefore += static_cast<int>(RowPointers(written, p).size());
    const veldrin::testing::ScratchFolder folder;
    const fs::path path = folder.path() / "cars.sas7bdat";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), static_cast<std::streamsize>(written.size()));
    const sas::DataSet dataSet = sas::DataSet::Open(path.string(), "cars.sas7bdat");
    fs::resize_file(path, kHeader + page * kSmallPage + 100);
    int rows = 0;
    std::string message;
    try {
        sas::Cursor cursor(dataSet);
        while (cursor.Next()) ++rows;
    } catch (const sas::FormatError& error) {
        message = error.what();
    }
    EXPECT_EQ(rows, rowsBefore);
    EXPECT_EQ(message, "cars.sas7bdat: cannot read 4096 bytes at offset " +
                           std::to_string(kHeader + page * kSmallPage) + " (the file is shorter)");
}

// A cursor may go at any row, with the pages ahead of it still being read.
TEST(SasDamagedInputTest, ACursorMayGoAnywhereInTheFile) {
    const std::vector<std::uint8_t> bytes = ManyPages();
    const sas::DataSet dataSet = sas::DataSet::FromBuffer(bytes, "cars.sas7bdat");
    for (const int stop : {0, 1, 500, kManyRows - 1, kManyRows}) {
        sas::Cursor cursor(dataSet);
        for (int i = 0; i < stop; ++i) ASSERT_TRUE(cursor.Next());
    }
}

// Each input the fuzzer once broke the reader with, and the start of the
// message it must give now; a new input needs its line here.
TEST(SasFuzzRegressionTest, EveryRegressionInputFailsWithItsMessage) {
    const std::map<std::string, std::string> expected = {
        {"page-size-past-the-file", "input.sas7bdat: page size 67108864 is out of range for a file of 1024 bytes"},
        {"pointer-past-the-page", "page 1 of input.sas7bdat: subheader pointer 1 points past the page (offset 1000"},
        {"pointers-overflow-the-page", "page 1 of input.sas7bdat: 1000 subheader pointers do not fit the page"},
        {"truncated-in-first-page", "input.sas7bdat: header length 65536 does not fit a file of 5024 bytes"},
        {"truncated-in-header", "input.sas7bdat: header length 65536 does not fit a file of 700 bytes"},
    };
    for (const auto& entry : fs::directory_iterator(fs::path(VELDRIN_FUZZ_REGRESSIONS))) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const auto want = expected.find(name);
        if (want == expected.end()) {
            ADD_FAILURE() << "no expected message for this regression input";
            continue;
        }
        const auto bytes = ReadFileBytes(entry.path());
        const std::string message = sas::fuzz::ReadEverything(bytes.data(), bytes.size());
        EXPECT_EQ(message.rfind(want->second, 0), 0u) << message;
    }
}

}  // namespace
