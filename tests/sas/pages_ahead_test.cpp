// Pages read ahead, many to a read, into the places they are kept in until the
// walk has passed them: every row comes out as it was written, in order,
// across the ends of those reads and many times round the places kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sas/cursor.h"
#include "sas/dataset.h"
#include "written_data_set.h"

namespace {

TEST(PagesAhead, EveryRowComesOutAsWrittenAcrossReadsAndRoundsOfThePagesKept) {
    // Pages of 4 KiB, 64 to a read, kept 256 at a time: 60,000 rows fill
    // about 1,400 pages. Pages of 64 KiB, 4 to a read, kept 16 at a time.
    for (const std::uint32_t pageSize : {4096u, 65536u}) {
        SCOPED_TRACE("pages of " + std::to_string(pageSize) + " bytes");
        constexpr int kRows = 60000;
        std::vector<std::string> texts;
        for (int i = 0; i < kRows; ++i) texts.push_back("row " + std::to_string(i));
        std::vector<std::vector<sasgen::Value>> rows;
        for (int i = 0; i < kRows; ++i) rows.push_back({double(i), std::string_view(texts[i])});
        const std::vector<std::uint8_t> bytes = sas::testing::WrittenDataSet(
            {{"ID", sasgen::ColumnType::Number, 8, "", ""}, {"T", sasgen::ColumnType::Text, 75, "", ""}}, rows,
            {.page_size = pageSize});
        const sas::DataSet dataSet = sas::DataSet::FromBuffer(bytes, "rows.sas7bdat");
        sas::Cursor cursor(dataSet);
        int read = 0;
        while (cursor.Next()) {
            double id = -1;
            ASSERT_TRUE(cursor.Number(0, id) && id == read) << "row " << read << " reads as " << id;
            ASSERT_EQ(cursor.Text(1), texts[read]);
            ++read;
        }
        EXPECT_EQ(read, kRows);
    }
}

}  // namespace
