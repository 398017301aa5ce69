// Files built to make a reader keep far more than they hold: each is refused
// when it is opened, with a message that says what and where; the widest
// column SAS allows still reads.
#include <gtest/gtest.h>

#include <filesystem>

#include "file_contents.h"
#include "read_everything.h"
#include "sas/dataset.h"
#include "sasgen/hostile.h"
#include "sasgen/writer.h"
#include "scratch_folder.h"

namespace fs = std::filesystem;

namespace {

using sasgen::Hostile;

// The message Open gives, empty when the file opened.
std::string OpenMessage(const std::vector<std::uint8_t>& bytes) {
    try {
        // The data set is dropped at once and no cursor is made, so a file refused only during the
        // row walk would give an empty message here.
        sas::DataSet::FromBuffer(bytes, "input.sas7bdat");
        return {};
    } catch (const sas::FormatError& error) {
        return error.what();
    }
}

TEST(SasHostileInputTest, EachAttackIsRefusedAtOpen) {
    struct Case {
        Hostile kind;
        sasgen::HostileOptions options;
        // Just the start of the message, so a case can stop before an offset that depends on how
        // the file was laid out.
        const char* start;
    };
    const std::vector<Case> cases = {
        {Hostile::RepeatedColumnText,
         {},
         "page 1 of input.sas7bdat: subheader pointer 6 repeats the column-text subheader at offset "},
        {Hostile::RepeatedColumnNames,
         {},
         "page 1 of input.sas7bdat: subheader pointer 6 repeats the column-name subheader at offset "},
        {Hostile::RepeatedColumnAttributes,
         {},
         "page 1 of input.sas7bdat: subheader pointer 6 repeats the column-attributes subheader at offset "},
        {Hostile::TenMillionColumns,
         {},
         "page 1 of input.sas7bdat: subheader pointer 7 repeats the column-attributes subheader at offset "},
        {Hostile::OverlappingSubheaders,
         {},
         "page 1 of input.sas7bdat: subheader pointer 6 overlaps the column-text subheader at offset "},
        {Hostile::SharedColumnText,
         {},
         "input.sas7bdat: the name of column 2 uses the column text of the name of column 1 (text 0, offset 12, "
         "length 1024)"},
        {Hostile::WideText,
         {},
         "input.sas7bdat: column 1 (\"TEXT\") is a text of 32768 bytes; SAS allows at most 32767"},
        {Hostile::AbsurdRowCount,
         {},
         "input.sas7bdat: the file announces 400000000 rows, more than 1 page of 4096 bytes can hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sasgen::hostile_name(c.kind));
        const std::string message = OpenMessage(sasgen::hostile_data_set(c.kind, c.options));
        // rfind from position 0 tests for a prefix. A file that opened gives an empty message,
        // which fails here as well.
        EXPECT_EQ(message.rfind(c.start, 0), 0u) << message;
    }
}

TEST(SasHostileInputTest, TheWidestTextSasAllowsReads) {
    // One byte below the 32768 that the WideText case above is refused for, so the two tests hold
    // the limit from both sides.
    const auto bytes = sasgen::hostile_data_set(Hostile::WideText, {.width = 32767});
    EXPECT_EQ(sas::fuzz::ReadEverything(bytes.data(), bytes.size()), "");
}

// Rows are read once too: a row pointer repeated on a page that only the row
// walk reads would hand the same row out twice.
TEST(SasHostileInputTest, ARepeatedRowPointerOnALaterPageIsRefused) {
    const veldrin::testing::ScratchFolder folder;
    const fs::path path = folder.path() / "rows.sas7bdat";
    std::uint32_t pageSize = 0;
    {
        // The inner scope ends the writer's life before the file is read back.
        sasgen::Writer writer(
            path, {{"ID", sasgen::ColumnType::Number, 8, "", ""}, {"T", sasgen::ColumnType::Text, 100, "", ""}},
            {.compression = sasgen::Compression::Char, .page_size = 4096});
        for (int i = 0; i < 200; ++i) {
            const std::string text = "row " + std::to_string(i);
            writer.add_row(std::vector<sasgen::Value>{double(i), std::string_view(text)});
        }
        writer.finish();
        // The size is taken from the writer, so the page arithmetic below follows what it used and
        // not what was asked for.
        pageSize = writer.page_size();
    }
    std::vector<std::uint8_t> bytes = veldrin::testing::ReadFileBytes(path);

    constexpr std::size_t kHeader = 8192, kPageHeader = 40, kPointer = 24;
    const std::size_t pages = (bytes.size() - kHeader) / pageSize;
    // With three pages or more, the last one is well clear of the first page, where the other
    // repeats in these tests are found.
    ASSERT_GE(pages, 3u);
    const std::size_t last = kHeader + (pages - 1) * pageSize;
    // The second pointer is about to be overwritten, so the page needs at least two. Offset 36
    // holds the low byte of its subheader count.
    ASSERT_GE(bytes[last + 36], 2u) << "the last page holds fewer than two rows";
    const std::size_t second = last + kPageHeader + kPointer;
    // Pointer 1 at page offsets 40 to 63 is copied over pointer 2 at 64 to 87. The ranges do not
    // overlap, and the count stays as it was, so the repeated pointer is the page's only change.
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(second - kPointer), kPointer,
                bytes.begin() + static_cast<std::ptrdiff_t>(second));
    const std::string message = sas::fuzz::ReadEverything(bytes.data(), bytes.size());
    // Pages are numbered from 1 in messages, so the last page's number equals the page count.
    const std::string start = "page " + std::to_string(pages) +
                              " of input.sas7bdat: subheader pointer 2 repeats the row subheader at offset ";
    EXPECT_EQ(message.rfind(start, 0), 0u) << message;
}

}  // namespace
