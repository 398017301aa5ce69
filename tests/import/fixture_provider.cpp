// Tables with what real data sets never show (integers, variants, dates,
// VT_EMPTY, wrong record counts, provider failures), served under the SAS
// provider's ProgID so the program reads them as it reads data sets. The
// member name picks the table; the files themselves only pass the path checks.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <oleauto.h>

#include "ado_provider.h"
#include "allocation_calls.h"

namespace {

using Row = std::vector<VARIANT>;

VARIANT Null() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_NULL;
    return v;
}

// VariantInit leaves VT_EMPTY, a missing value distinct from the VT_NULL of Null(). The makers
// below start from it and set the type and the value.
VARIANT Empty() {
    VARIANT v;
    VariantInit(&v);
    return v;
}

VARIANT Int(LONG value) {
    VARIANT v = Empty();
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT Real(double value) {
    VARIANT v = Empty();
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}

// A VT_DATE is a count of days with the time of day as its fraction, so 45000.5 is noon on day
// 45000.
VARIANT Date(double value) {
    VARIANT v = Empty();
    v.vt = VT_DATE;
    v.date = value;
    return v;
}

// The length is passed along, so a NUL inside the text is kept. The string belongs to the returned
// VARIANT, and whoever holds that last must clear it.
VARIANT Text(const std::u16string& value) {
    VARIANT v = Empty();
    v.vt = VT_BSTR;
    // Past any fault a test injects: a fixture's texts stand for a data set's bytes on disk.
    v.bstrVal = com::testing::StandInAllocationCalls().SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    return v;
}

// Serves rows held in memory. Copying a VARIANT structure copies the string pointer and not the
// text, so the table that ends up with the rows is the one place that clears them. The record
// count is given separately from the rows, so it can disagree with them.
class FixtureTable final : public ado::Table {
  public:
    FixtureTable(std::vector<ado::ColumnInfo> columns, std::vector<Row> rows, std::int64_t count)
        : columns_(std::move(columns)), rows_(std::move(rows)), count_(count) {}
    ~FixtureTable() override {
        for (Row& row : rows_) {
            for (VARIANT& v : row) {
                VariantClear(&v);
            }
        }
    }

    // The row whose second value fails with this description.
    void FailAtRow(std::size_t row, std::string description) {
        failingRow_ = row;
        failure_ = std::move(description);
    }
    // A column whose values must never be asked for.
    void ForbidColumn(std::size_t column) { forbidden_ = column; }

    std::size_t ColumnCount() const override { return columns_.size(); }
    const ado::ColumnInfo& Column(std::size_t index) const override { return columns_.at(index); }
    std::int64_t RecordCount() const override { return count_; }
    // The cursor starts at the largest size_t, so the first increment wraps to row 0. Value may be
    // called only after Next has returned true.
    bool Next() override { return ++current_ < rows_.size(); }
    void Value(std::size_t column, VARIANT* out) override {
        if (column == forbidden_) {
            throw ado::ProviderError(
                E_FAIL, "a value of column " + std::to_string(column) + " was asked for; its type is never read");
        }
        if (current_ == failingRow_ && column == 1) {
            throw ado::ProviderError(E_FAIL, failure_);
        }
        const Row& row = rows_.at(current_);
        const VARIANT& value = column < row.size() ? row[column] : rows_.front()[0];
        // VariantCopy first clears what the target holds, so the caller must pass an initialized
        // VARIANT. It then gets its own copy of any string, to clear itself; that allocation can
        // fail and is reported as a provider error.
        if (const HRESULT hr = VariantCopy(out, &value); FAILED(hr)) {
            throw ado::ProviderError(hr, "fixture tables: no memory for a value");
        }
    }

  private:
    std::vector<ado::ColumnInfo> columns_;
    std::vector<Row> rows_;
    std::int64_t count_;
    std::size_t current_ = static_cast<std::size_t>(-1);
    // The largest size_t equals no real row or column, so a table has no failing row and no
    // forbidden column until one is set.
    std::size_t failingRow_ = static_cast<std::size_t>(-1);
    std::size_t forbidden_ = static_cast<std::size_t>(-1);
    std::string failure_;
};

// Rows of a number and a short text, enough of them that the answer is partly
// sent, then one text longer than a link carries (made when asked for).
class LongTextTable final : public ado::Table {
  public:
    static constexpr std::size_t kShortRows = 20000;
    // 67108865 UTF-16 units, one more than 64 Mi; every unit is an 'x', which takes one byte once
    // narrowed.
    static constexpr std::size_t kLongText = (64u << 20) + 1;

    std::size_t ColumnCount() const override { return columns_.size(); }
    const ado::ColumnInfo& Column(std::size_t index) const override { return columns_.at(index); }
    std::int64_t RecordCount() const override { return kShortRows + 1; }
    bool Next() override { return ++current_ <= kShortRows; }
    // Assigns over the target without clearing it, so the caller must pass a VARIANT that owns
    // nothing. A string put there becomes the caller's.
    void Value(std::size_t column, VARIANT* out) override {
        if (column == 0) {
            *out = Real(static_cast<double>(current_));
        } else if (current_ < kShortRows) {
            *out = Text(u"short");
        } else {
            *out = Empty();
            out->vt = VT_BSTR;
            // With a null source the units are left unset and only the terminator is written. The
            // fill covers exactly the text and stops before that terminator.
            out->bstrVal = SysAllocStringLen(nullptr, static_cast<UINT>(kLongText));
            std::fill_n(out->bstrVal, kLongText, u'x');
        }
    }

  private:
    std::vector<ado::ColumnInfo> columns_{{u"N", ADODB::adDouble}, {u"T", ADODB::adChar}};
    std::size_t current_ = 0;
};

// There are three rows whatever the count says: 2 is too few, 4 too many, and -1 stands for a
// provider that does not know.
std::unique_ptr<ado::Table> NumbersTable(std::int64_t count) {
    return std::make_unique<FixtureTable>(
        std::vector<ado::ColumnInfo>{{u"N", ADODB::adDouble}, {u"M", ADODB::adDouble}},
        std::vector<Row>{{Real(1), Real(10)}, {Real(2), Real(20)}, {Real(3), Real(30)}}, count);
}

std::unique_ptr<ado::Table> ValuesTable() {
    // After a plain first row come the edge cases: nulls, empty and blank texts, the largest
    // VT_I4, and values whose type differs from their column's, such as a double under W. The text
    // that starts with a NUL needs its explicit length of 5, or it would end before its first
    // character.
    auto table = std::make_unique<FixtureTable>(
        std::vector<ado::ColumnInfo>{{u"I", ADODB::adInteger},
                                     {u"D", ADODB::adDouble},
                                     {u"C", ADODB::adChar},
                                     {u"W", ADODB::adVarWChar},
                                     {u"V", ADODB::adVariant},
                                     {u"T", ADODB::adDate}},
        std::vector<Row>{
            {Int(7), Real(1.5), Text(u"abc"), Text(u"wide"), Int(99), Date(45000.5)},
            {Null(), Null(), Text(u""), Text(u"  "), Int(99), Date(1)},
            {Int(-3), Real(-0.25), Empty(), Real(2.5), Int(99), Null()},
            {Int(2147483647), Real(1e300), Text(std::u16string(u"\0tail", 5)), Text(u"a\"b\\c"), Int(99), Null()}},
        4);
    // Column 4, counted from 0, is V. Its cells hold 99, but asking for one throws, so a reader
    // that touches the column is noticed.
    table->ForbidColumn(4);
    return table;
}

// The one row holds each column's own number, so a value that lands in the wrong column shows at
// once. The names are ASCII, which is why they can be widened character by character.
std::unique_ptr<ado::Table> WideTable(std::size_t columnCount) {
    std::vector<ado::ColumnInfo> columns;
    Row row;
    for (std::size_t c = 0; c < columnCount; ++c) {
        std::string name = "C" + std::to_string(c);
        columns.push_back({std::u16string(name.begin(), name.end()), ADODB::adDouble});
        row.push_back(Real(static_cast<double>(c)));
    }
    std::vector<Row> rows;
    rows.push_back(std::move(row));
    return std::make_unique<FixtureTable>(std::move(columns), std::move(rows), 1);
}

std::unique_ptr<ado::Table> FailingTable(std::string description) {
    auto table = NumbersTable(3);
    // The reader gets 1, 10 and 2 before the value 20 fails. The cast relies on NumbersTable
    // making a FixtureTable.
    static_cast<FixtureTable&>(*table).FailAtRow(1, std::move(description));
    return table;
}

class FixtureSession final : public ado::Session {
  public:
    explicit FixtureSession(std::u16string dataSource) : dataSource_(std::move(dataSource)) {}

    std::unique_ptr<ado::Table> OpenTable(std::u16string_view name) override {
        // Names are compared exactly, case included, and any name not listed ends in the error
        // below.
        if (name == u"values") return ValuesTable();
        if (name == u"shortcount") return NumbersTable(2);
        if (name == u"longcount") return NumbersTable(4);
        if (name == u"unknowncount") return NumbersTable(-1);
        if (name == u"norows") return NumbersTable(0);
        if (name == u"nocolumns")
            return std::make_unique<FixtureTable>(std::vector<ado::ColumnInfo>{}, std::vector<Row>{}, 5);
        if (name == u"wide") return WideTable(40000);
        // The table itself is sound; the failure is switched on by VELDRIN_FIXTURE_FAIL_LIST_HEAD.
        if (name == u"listheadfails") return NumbersTable(3);
        if (name == u"toolong") return std::make_unique<LongTextTable>();
        if (name == u"broken") return FailingTable("page 3 of broken.sas7bdat: bad \"quote\", back\\slash, [brackets]");
        // The text begins by closing a string and a call and goes on as further kernel
        // expressions, so it arrives as one description only if its quotes and backslashes are
        // escaped.
        if (name == u"escape") return FailingTable("\"]; Print[\"escaped\"]; Message[Veldrin::fileDNE]; \"\\");
        // Hands the connection's data source back as a cell, so a test can read what reached the
        // provider.
        if (name == u"datasource") {
            std::vector<Row> rows;
            rows.push_back({Text(dataSource_)});
            return std::make_unique<FixtureTable>(std::vector<ado::ColumnInfo>{{u"DataSource", ADODB::adChar}},
                                                  std::move(rows), 1);
        }
        throw ado::ProviderError(E_FAIL, "no fixture table is named like that");
    }

  private:
    std::u16string dataSource_;
};

class FixtureProvider final : public ado::Provider {
  public:
    std::unique_ptr<ado::Session> Connect(const ado::ConnectionProperties& properties) override {
        // The key is looked up in lower case. A connection without the property is treated like
        // one with an empty directory.
        const auto found = properties.find(u"data source");
        const std::u16string dataSource = found == properties.end() ? u"" : found->second;
        // A folder with "refuse" anywhere in its name makes the connection fail, before any table
        // is opened.
        if (dataSource.find(u"refuse") != std::u16string::npos) {
            throw ado::ProviderError(E_FAIL, "the fixture provider refuses this data source");
        }
        return std::make_unique<FixtureSession>(dataSource);
    }
};

// Registration happens while the program's globals are initialized, so linking this code in is
// enough. The comma expression exists to give the constant a value.
const bool kRegistered =
    (ado::RegisterProvider("SAS.LocalProvider.1", [] { return std::make_unique<FixtureProvider>(); }), true);

}  // namespace
