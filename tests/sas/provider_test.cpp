// SAS.LocalProvider.1 through the ADO objects the import uses, on real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "com_standin.h"
#include "comdef.h"
#include "msado15.h"
#include "objbase.h"
#include "sasgen/writer.h"
#include "scratch_folder.h"
#include "win32_host.h"
#include "win32_test_hooks.h"
#include "winnls.h"

namespace fs = std::filesystem;
using namespace ADODB;

namespace {

// The data sets lie directly in this folder as <name>.sas7bdat and the answers under expected/ as
// <name>.json, so one name without its extension finds both.
fs::path Corpus() {
    return fs::path(VELDRIN_SHARED_DIR) / "corpus";
}

// Builds the UTF-8 form by hand, one code point at a time, so that provider texts can be compared
// with the std::string and JSON values of the tests. The length comes from the string object, not
// from a search for a NUL, so a NUL inside a text is kept and would show up in a comparison.
std::string Utf8(const _bstr_t& text) {
    const OLECHAR* chars = text;
    std::u16string wide(chars ? chars : u"", text.length());
    std::string out;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = wide[i];
        // Joins the two halves of a surrogate pair, and the ++i takes the second half out of the
        // loop. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high half that ends
        // the string has nothing to join and goes on as it is, to come out as three bytes.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size()) c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        // The ranges decide the number of bytes: U+00E9 lies below 0x800 and becomes C3 A9, U+20AC
        // lies below 0x10000 and becomes E2 82 AC. Shifts bind tighter than |, so the lead byte is
        // the marker bits joined with the topmost bits of c.
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
            out += {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            out += {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
        else
            out += {char(0xF0 | c >> 18), char(0x80 | (c >> 12 & 0x3F)), char(0x80 | (c >> 6 & 0x3F)),
                    char(0x80 | (c & 0x3F))};
    }
    return out;
}

// Gives each test a scratch folder that serves as the provider's data source. A test fills it with
// Put or a sasgen writer, then goes through Connect, OpenTable and ReadAll, and compares the JSON
// it gets with Expected or with values of its own.
class SasProviderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp returns at once and keeps the test body from running, so nothing below
        // is needed when the corpus is absent.
        if (!fs::is_directory(Corpus())) GTEST_SKIP() << "no corpus at " << Corpus() << " (set VELDRIN_SHARED_DIR)";
        // COM has to be initialised on this thread before Connect and OpenTable call
        // CreateInstance.
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        dir_ = scratch_.path();
    }

    // Copies a corpus file in under another name, to be found by its member name.
    void Put(const std::string& corpusName, const std::string& asName) {
        // The corpus name goes without its extension but asName with it, so a test also chooses
        // the letter case of the extension the provider meets.
        fs::copy_file(Corpus() / (corpusName + ".sas7bdat"), dir_ / asName, fs::copy_options::overwrite_existing);
    }

    // The data source is a folder, and a table is named only later, in OpenTable. A failing Open
    // throws _com_error, which the failure tests catch. The check on CreateInstance is an EXPECT
    // because an ASSERT can stand only in a function that returns void.
    _ConnectionPtr Connect(const std::string& dataSource) {
        _ConnectionPtr connection;
        EXPECT_EQ(connection.CreateInstance(__uuidof(Connection)), S_OK);
        connection->Open(_bstr_t(("Provider=SAS.LocalProvider.1; Data Source=" + dataSource).c_str()), "", "", 0);
        return connection;
    }

    _RecordsetPtr OpenTable(const _ConnectionPtr& connection, const std::string& member) {
        _RecordsetPtr recordset;
        EXPECT_EQ(recordset.CreateInstance(__uuidof(Recordset)), S_OK);
        // The connection goes in as an IDispatch variant, so the recordset uses the one already
        // open; a string there would be taken as a connection string. adCmdTableDirect makes the
        // source a table name rather than a command text, and a static cursor can tell its record
        // count, which ReadAll relies on.
        recordset->Open(_variant_t(member.c_str()), _variant_t(static_cast<IDispatch*>(connection.GetInterfacePtr())),
                        adOpenStatic, adLockBatchOptimistic, adCmdTableDirect);
        return recordset;
    }

    // The whole table as the corpus answers are written.
    nlohmann::json ReadAll(const _RecordsetPtr& recordset) {
        FieldsPtr fields = recordset->GetFields();
        const long columns = fields->GetCount();
        const auto rows = recordset->GetRecordCount();
        nlohmann::json answer = nlohmann::json::array();
        // A table without columns or rows answers with an empty array, not with a row of names
        // alone.
        if (columns == 0 || rows == 0) return answer;
        nlohmann::json names = nlohmann::json::array();
        // A short in the variant selects the field by position; a string would select it by name.
        for (short c = 0; c < columns; ++c) names.push_back(Utf8(fields->GetItem(_variant_t(c))->GetName()));
        answer.push_back(names);
        for (long r = 0; r < rows; ++r) {
            nlohmann::json row = nlohmann::json::array();
            for (short c = 0; c < columns; ++c) {
                FieldPtr field = fields->GetItem(_variant_t(c));
                const _variant_t value = field->GetValue();
                // Nulls are sorted out before the field type is looked at, since a null variant
                // holds neither a double nor a string to read.
                if (value.vt == VT_NULL) {
                    row.push_back(nullptr);
                } else if (field->GetType() == adDouble) {
                    EXPECT_EQ(value.vt, VT_R8);
                    row.push_back(value.dblVal);
                } else {
                    EXPECT_EQ(field->GetType(), adChar);
                    EXPECT_EQ(value.vt, VT_BSTR);
                    // The true asks for a copy. The variant still owns its string and frees it, so
                    // a _bstr_t that merely took over the pointer would free it a second time.
                    const std::string text = Utf8(_bstr_t(value.bstrVal, true));
                    // An empty text becomes a JSON null, as a missing number does, so callers
                    // expect null for texts made only of padding.
                    row.push_back(text.empty() ? nlohmann::json() : nlohmann::json(text));
                }
            }
            answer.push_back(row);
            // Moves on only after the row's values are taken, as GetValue reads the current row.
            // The loop runs by the record count fetched at the start, so the last MoveNext steps
            // past the last row and no value is read after it.
            recordset->MoveNext();
        }
        recordset->Close();
        return answer;
    }

    // A missing or broken answer file makes parse throw, which fails the test rather than giving
    // an empty answer to compare with.
    nlohmann::json Expected(const std::string& corpusName) {
        std::ifstream in(Corpus() / "expected" / (corpusName + ".json"));
        return nlohmann::json::parse(in);
    }

    // The scratch folder's path is one of the host system, while the data source is given as a
    // Windows path.
    std::string WindowsDir() { return win32::WindowsPathOf(dir_.string()); }

    // Held as a member so that the folder object lives as long as the test; dir_ is only a copy of
    // its path and stays empty until SetUp sets it.
    const veldrin::testing::ScratchFolder scratch_;
    fs::path dir_;
};

// Numbers bit for bit, texts from three encodings, both layouts and byte orders.
TEST_F(SasProviderTest, TablesReadToTheCorpusAnswerWhateverTheNameCase) {
    const std::vector<std::string> files = {"pandas-test1", "pandas-test13", "pandas-test16",
                                            "csharp-chinese_column_works", "readstat-missing_test"};
    // The file keeps a lower-case stem with an upper-case extension, and the table is then asked
    // for all in upper case, so neither the stem nor a lower-case extension matches letter for
    // letter.
    for (const std::string& name : files) Put(name, name + ".SAS7BDAT");
    _ConnectionPtr connection = Connect(WindowsDir());
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        std::string upper = name;
        // toupper is undefined for negative values other than EOF, which a plain char may hold,
        // hence the cast to unsigned char.
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        const nlohmann::json got = ReadAll(OpenTable(connection, upper));
        const nlohmann::json want = Expected(name);
        // This must stop the test when it fails, because the loops below index want by the size of
        // got.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t r = 0; r < got.size(); ++r) {
            for (std::size_t c = 0; c < got[r].size(); ++c) {
                if (want[r][c].is_number()) {
                    // Comparing the bits tells 0.0 from -0.0, which == on doubles would not. A
                    // whole number in the JSON file is parsed as an integer, so get<double> first
                    // brings both sides to the same type.
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(got[r][c].get<double>()),
                              std::bit_cast<std::uint64_t>(want[r][c].get<double>()))
                        << r << "," << c;
                } else {
                    EXPECT_EQ(got[r][c], want[r][c]) << r << "," << c;
                }
            }
        }
    }
    connection->Close();
}

TEST_F(SasProviderTest, RecordCountLeavesDeletedRowsOut) {
    Put("pandas-load_log", "log.sas7bdat");
    // The connection is a temporary, gone at the end of this statement, so the count below is
    // asked for when only the recordset can still hold the connection.
    _RecordsetPtr recordset = OpenTable(Connect(WindowsDir()), "log");
    EXPECT_EQ(recordset->GetRecordCount(), 2097 - 9);
}

// Each failure says what and where, and the provider serves the next table.
TEST_F(SasProviderTest, FailuresDescribeWhatAndWhereAndLeaveTheProviderUsable) {
    Put("pandas-test1", "good.sas7bdat");
    Put("pandas-corrupt", "corrupt.sas7bdat");
    // The stream is a temporary, so the file is flushed and closed before the provider looks at
    // it.
    std::ofstream(dir_ / "text.sas7bdat") << "not a data set";
    auto description = [](const _com_error& error) { return Utf8(error.Description()); };

    try {
        Connect(WindowsDir() + "\\missing");
        ADD_FAILURE() << "connected to a missing directory";
    } catch (const _com_error& error) {
        // The words sought start at the last part of the path, since what comes before it is the
        // scratch folder and differs between runs.
        EXPECT_NE(description(error).find("missing\" does not exist"), std::string::npos) << description(error);
    }
    _ConnectionPtr connection = Connect(WindowsDir());
    // Each case fails for another reason: no such file, a file that is no data set, a data set
    // with a page size out of range, and a name with a path in it. The last is refused as a name,
    // although good.sas7bdat does exist in the folder.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"absent", "no table \"absent\""},
        {"text", "text.sas7bdat: not a SAS data set"},
        {"corrupt", "corrupt.sas7bdat: page size 65536 is out of range"},
        {"..\\good", "not a valid member name"},
    };
    for (const auto& [member, words] : cases) {
        SCOPED_TRACE(member);
        try {
            // The same connection serves all the cases and the good table after them, so a failure
            // that left it unusable would show in the next one.
            OpenTable(connection, member);
            ADD_FAILURE() << "opened " << member;
        } catch (const _com_error& error) {
            EXPECT_NE(description(error).find(words), std::string::npos) << description(error);
        }
    }
    EXPECT_EQ(ReadAll(OpenTable(connection, "good")), Expected("pandas-test1"));
}

// Texts as a data set pads them: only blanks and NULs at the end go, in a
// column wider than a word; everything inside stays, in and out of ASCII.
class SasProviderWrittenTableTest : public SasProviderTest {
  protected:
    // Replaces the base SetUp without calling it, so these tests run without the corpus: they
    // write their own tables.
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        dir_ = scratch_.path();
    }
};

TEST_F(SasProviderWrittenTableTest, TextsLoseOnlyTheirTrailingBlanksAndNuls) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the full length of each literal; from a plain const char* a text would
    // end at its first NUL. Texts made only of blanks and NULs are expected as null, and the tab
    // stays because it is not padding.
    std::vector<std::pair<std::string_view, nlohmann::json>> cases = {
        {"a"sv, "a"},
        {"a\0 \0 \0\0  \0"sv, "a"},
        {"ab      c"sv, "ab      c"},
        {"        x"sv, "        x"},
        {"12345678"sv, "12345678"},
        {"abcdefghijklmnopqrstu"sv, "abcdefghijklmnopqrstu"},
        {"tab\t"sv, "tab\t"},
        {"h\xC3\xA9llo \xE2\x82\xAC"sv, "h\u00e9llo \u20ac"},
        {"abcdefg\xC3\xA9"sv, "abcdefg\u00e9"},
        {""sv, nullptr},
        {" \0 "sv, nullptr},
        {"`@ \0"sv, "`@"},
    };
    // Every length of text in the column, its last byte in every place of a word.
    std::vector<std::string> texts;
    for (std::size_t length = 1; length <= 21; ++length) texts.push_back(std::string(length - 1, 'x') + "y");
    // The cases hold views into texts, so they are added only once texts is complete. A push_back
    // that reallocates moves the strings, and a short string may keep its characters inside the
    // object, which would leave earlier views dangling.
    for (const std::string& text : texts) cases.emplace_back(text, text);
    {
        // The inner block ends the writer's life after finish, so the file is complete before the
        // provider opens it.
        sasgen::Writer writer(dir_ / "texts.sas7bdat", {{"T", sasgen::ColumnType::Text, 21, "", ""}});
        for (const auto& [bytes, want] : cases) {
            const sasgen::Value row[] = {bytes};
            writer.add_row(row);
        }
        writer.finish();
    }
    const nlohmann::json got = ReadAll(OpenTable(Connect(WindowsDir()), "texts"));
    ASSERT_EQ(got.size(), cases.size() + 1);
    for (std::size_t r = 0; r < cases.size(); ++r) EXPECT_EQ(got[r + 1][0], cases[r].second) << "row " << r;
}

// Columns of up to a word side by side, each read from one load of the row:
// a text is its own bytes only, whatever its neighbours hold, also in the
// last column, which has no word of the row from its place.
TEST_F(SasProviderWrittenTableTest, TextsOfNarrowColumnsEndWhereTheirColumnsEnd) {
    std::vector<sasgen::Column> columns;
    for (std::uint32_t width = 1; width <= 8; ++width)
        columns.push_back({"W" + std::to_string(width), sasgen::ColumnType::Text, width, "", ""});
    // The widths 1 to 8 add up to 36 bytes, and these 3 bring the row's texts to 39.
    columns.push_back({"LAST", sasgen::ColumnType::Text, 3, "", ""});
    // Makes a row by calling text with each column's width, so a case can fill every column
    // exactly whatever its width.
    const auto row = [&](auto text) {
        std::vector<std::string> texts;
        for (const sasgen::Column& column : columns) texts.push_back(text(column.width));
        return texts;
    };
    // In the third row the two bytes of the letter end the column: width 4 gets two blanks and
    // then the letter. Width 1 cannot hold it and gets z. The leading blanks must survive, as only
    // those at the end are padding.
    const std::vector<std::vector<std::string>> rows = {
        row([](std::uint32_t width) { return std::string(width - 1, 'x') + "y"; }),
        row([](std::uint32_t) { return std::string("a"); }),
        row([](std::uint32_t width) { return width >= 2 ? std::string(width - 2, ' ') + "\xC3\xA9" : "z"; }),
        row([](std::uint32_t) { return std::string(); }),
    };
    {
        sasgen::Writer writer(dir_ / "narrow.sas7bdat", columns);
        for (const std::vector<std::string>& texts : rows) {
            std::vector<sasgen::Value> values(texts.begin(), texts.end());
            writer.add_row(values);
        }
        writer.finish();
    }
    const nlohmann::json got = ReadAll(OpenTable(Connect(WindowsDir()), "narrow"));
    ASSERT_EQ(got.size(), rows.size() + 1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::string& text = rows[r][c];
            const std::size_t kept = text.find_last_not_of(' ');
            EXPECT_EQ(got[r + 1][c],
                      kept == std::string::npos ? nlohmann::json() : nlohmann::json(text.substr(0, kept + 1)))
                << "row " << r << ", column " << columns[c].name;
        }
    }
}

// Columns of 9 to 64 bytes, read in pieces whose last ends where the column
// ends, or for up to 16 bytes in one load of 16 that may pass it: a text's
// last byte in every piece and at each piece's edge, padding of blanks and
// NULs in each piece, bytes outside ASCII in the first piece and the last; a
// column of 12 bytes too near the row's end for a load of 16; and a 1-byte
// column at the row's end, read from the 8 bytes that end there.
TEST_F(SasProviderWrittenTableTest, TextsOfWideColumnsEndWhereTheirColumnsEnd) {
    using namespace std::string_literals;
    std::vector<sasgen::Column> columns;
    for (const std::uint32_t width : {9, 12, 15, 16, 17, 24, 31, 32, 33, 47, 48, 49, 63, 64})
        columns.push_back({"W" + std::to_string(width), sasgen::ColumnType::Text, width, "", ""});
    // With only the 1-byte LAST after it, 13 bytes remain from the start of NEAR, fewer than a
    // load of 16 takes.
    columns.push_back({"NEAR", sasgen::ColumnType::Text, 12, "", ""});
    columns.push_back({"LAST", sasgen::ColumnType::Text, 1, "", ""});
    const auto row = [&](auto text) {
        std::vector<std::string> texts;
        for (const sasgen::Column& column : columns) texts.push_back(text(column.width));
        return texts;
    };
    // A text of length bytes, or of the whole column where it holds fewer.
    const auto ofLength = [](std::uint32_t length, std::uint32_t width) {
        // Length 17 in a column of 9 gives eight x and a y. Lengths and widths are at least 1
        // here, so the subtraction cannot wrap round.
        return std::string(std::min(length, width) - 1, 'x') + "y";
    };
    // Each width test is the number of bytes the text needs, and narrower columns get a shorter
    // one. For width 9 the fourth row is a, NUL, b, five blanks and c: padding bytes inside the
    // text that must stay because c follows them.
    std::vector<std::vector<std::string>> rows = {
        row([](std::uint32_t) { return "a"s; }),
        row([](std::uint32_t) { return ""s; }),
        row([](std::uint32_t width) { return width < 4 ? "\0"s : " \0 \0"s; }),
        row([](std::uint32_t width) { return width < 4 ? "z"s : "a\0b"s + std::string(width - 4, ' ') + "c"; }),
        row([](std::uint32_t width) { return width < 5 ? "\0"s : "ab\0\0 "s; }),
        row([](std::uint32_t width) { return width < 2 ? "z"s : std::string(width - 2, 'x') + "\xC3\xA9"; }),
        row([](std::uint32_t width) { return width < 2 ? "z"s : "\xC3\xA9"s; }),
        row([](std::uint32_t width) { return width < 18 ? "z"s : std::string(16, 'x') + "\xC3\xA9"; }),
    };
    // The lengths lie on and on both sides of 8, 16, 32 and 48, and end at 63 and 64, so a text
    // ends just before, at and just after those places.
    for (const std::uint32_t length : {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64})
        rows.push_back(row([&](std::uint32_t width) { return ofLength(length, width); }));
    {
        sasgen::Writer writer(dir_ / "wide.sas7bdat", columns);
        for (const std::vector<std::string>& texts : rows) {
            std::vector<sasgen::Value> values(texts.begin(), texts.end());
            writer.add_row(values);
        }
        writer.finish();
    }
    const long strings = com::LiveStringCount();  // the blocks made for the columns' widths are freed too
    const nlohmann::json got = ReadAll(OpenTable(Connect(WindowsDir()), "wide"));
    // The recordset and the connection were temporaries of the statement above, and got holds JSON
    // strings only, so the count should be back where it was.
    EXPECT_EQ(com::LiveStringCount(), strings);
    ASSERT_EQ(got.size(), rows.size() + 1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::string& text = rows[r][c];
            // The s suffix makes this a set of two characters, blank and NUL; as a plain literal
            // it would end at the NUL and strip blanks alone.
            const std::size_t kept = text.find_last_not_of(" \0"s);
            EXPECT_EQ(got[r + 1][c],
                      kept == std::string::npos ? nlohmann::json() : nlohmann::json(text.substr(0, kept + 1)))
                << "row " << r << ", column " << columns[c].name;
        }
    }
}

// A data set whose encoding is "any" holds texts in the reader's ANSI code page.
TEST_F(SasProviderWrittenTableTest, TextsMarkedAnyReadInTheAnsiCodePage) {
    struct Case {
        UINT codePage;
        std::string bytes;
        std::string utf8;
    };
    // The same character, U+8868, is stored in three ways, as UTF-8, in 932 and in 20932, so the
    // bytes alone do not tell the text. In 932 its second byte is 5C, a backslash in ASCII, and
    // the text in 54936 is a single character of four bytes.
    const std::vector<Case> cases = {
        {1252, "caf\xE9", "caf\u00e9"}, {65001, "\xE8\xA1\xA8", "\u8868"},     {932, "\x95\x5C", "\u8868"},
        {20932, "\xC9\xBD", "\u8868"},  {54936, "\x81\x30\x81\x30", "\u0080"}, {28605, "\xA4", "\u20ac"},
    };
    const UINT saved = GetACP();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        {
            sasgen::Options options;
            options.encoding = 0;
            sasgen::Writer writer(dir_ / "any.sas7bdat", {{"T", sasgen::ColumnType::Text, 8, "", ""}}, options);
            const sasgen::Value row[] = {std::string_view(c.bytes)};
            writer.add_row(row);
            writer.finish();
        }
        // The code page is switched only around the reading. A provider error is caught below so
        // that the saved page is restored before the next case.
        win32::testing::UseAnsiCodePage(c.codePage);
        try {
            const nlohmann::json got = ReadAll(OpenTable(Connect(WindowsDir()), "any"));
            // The text is pasted into the JSON as it is, which works because none of the cases
            // holds a quote, a backslash or a control character below U+0020.
            EXPECT_EQ(got, nlohmann::json::parse(R"([["T"], [")" + c.utf8 + R"("]])"));
        } catch (const _com_error& error) {
            ADD_FAILURE() << Utf8(error.Description());
        }
        win32::testing::UseAnsiCodePage(saved);
    }
}

// A program writes each row as it moves onto it: a failure found after the
// last row is current would come when nothing of the answer can be taken back.
TEST_F(SasProviderWrittenTableTest, UnmarkedDeletedRowsFailBeforeTheLastRowIsCurrent) {
    {
        // Announces two deleted rows while the rows added below are not marked deleted, so the
        // contradiction shows only once the pages are checked for marks.
        sasgen::Writer writer(dir_ / "five.sas7bdat", {{"ID", sasgen::ColumnType::Number, 8, "", ""}},
                              {.announced_deleted_rows = 2});
        for (int i = 1; i <= 5; ++i) writer.add_row(std::vector<sasgen::Value>{double(i)});
        writer.finish();
    }
    _RecordsetPtr recordset = OpenTable(Connect(WindowsDir()), "five");
    // The count follows the announcement, 5 - 2 = 3. Opening makes the first row current and one
    // MoveNext the second, so the next step would reach the third and last, and that is where the
    // error must come.
    EXPECT_EQ(recordset->GetRecordCount(), 3);
    recordset->MoveNext();
    try {
        recordset->MoveNext();
        ADD_FAILURE() << "moved onto the last of the rows not deleted";
    } catch (const _com_error& error) {
        EXPECT_EQ(Utf8(error.Description()),
                  "five.sas7bdat: the row size subheader announces 2 deleted rows of 5, the pages mark 0 deleted");
    }
}

// Names and values alike, in the code pages whose converters hold a letter back.
TEST_F(SasProviderWrittenTableTest, TextsEndingInALetterThatMayTakeAMarkReadWhole) {
    struct Case {
        const char* encoding;
        std::string bytes;
        std::string utf8;
    };
    const std::vector<Case> cases = {{"whebrew", "\xF9\xEC\xE5\xED", "שלום"}, {"wvietnamese", "caf\xE9", "café"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        {
            sasgen::Options options;
            // value() throws for an encoding name sasgen does not know, so a misspelt case fails
            // here.
            options.encoding = sasgen::encoding_code(c.encoding).value();
            sasgen::Writer writer(dir_ / "texts.sas7bdat", {{c.bytes, sasgen::ColumnType::Text, 8, "", ""}}, options);
            const sasgen::Value row[] = {std::string_view(c.bytes)};
            writer.add_row(row);
            writer.finish();
        }
        const nlohmann::json got = ReadAll(OpenTable(Connect(WindowsDir()), "texts"));
        // The same bytes serve as column name and as value, so the row of names and the one data
        // row must both hold the same text.
        EXPECT_EQ(got, nlohmann::json::array({{c.utf8}, {c.utf8}}));
    }
}

}  // namespace
