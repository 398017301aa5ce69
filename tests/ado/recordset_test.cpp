// Reading a table through Recordset, Fields and Field, as the import does,
// and the errors for what cannot be read.
#include <limits>

#include "ado_test_fixture.h"

namespace {

using testsupport::MemoryValue;

// Opens tables held in memory and checks what a Recordset, its Fields collection and its Field
// objects hand out, both values and errors. SetUp puts a small cars table into the inherited
// source_; a test may alter that table, then opens a connection, a recordset on it and the fields,
// in that order. Fields and Field follow the recordset's current row, so one collection serves a
// whole walk. The log in source_ counts live tables and sessions, which shows whether closing or
// releasing gave them back.
class Recordset : public AdoTest {
  protected:
    void SetUp() override {
        AdoTest::SetUp();
        testsupport::MemoryTable& cars = source_.tables[u"cars"];
        cars.columns = {{u"make", ADODB::adChar}, {u"mpg", ADODB::adDouble}, {u"cyl", ADODB::adInteger}};
        // The cells cover the awkward cases: an empty cell, nulls in two columns, and text with
        // trailing blanks. 21.5 and -0.25 have exact binary forms, so tests can compare them
        // without a tolerance.
        cars.rows = {{MemoryValue::Text(u"Audi"), MemoryValue::Real(21.5), MemoryValue::Integer(4)},
                     {MemoryValue::Empty(), MemoryValue::Null(), MemoryValue::Integer(6)},
                     {MemoryValue::Text(u"VW  "), MemoryValue::Real(-0.25), MemoryValue::Null()}};
    }

    // The values of a row as text, read the import's way: by position, type then value.
    static std::vector<std::u16string> Row(ADODB::FieldsPtr& fields) {
        std::vector<std::u16string> values;
        // One index variant serves the whole row: its type is set once and only iVal changes for
        // each column.
        _variant_t index;
        index.vt = VT_I2;
        for (short c = 0; c < fields->GetCount(); ++c) {
            index.iVal = c;
            // The type is dropped on purpose; the call is there to keep the import's order of type
            // first, then value.
            fields->GetItem(index)->GetType();
            _variant_t value = fields->GetItem(index)->GetValue();
            // Null and empty are sorted out before the text conversion: Automation cannot turn a
            // null into text, and an empty value would become a zero-length string that looks like
            // real text.
            if (value.vt == VT_NULL || value.vt == VT_EMPTY)
                values.push_back(value.vt == VT_NULL ? u"<null>" : u"<empty>");
            else
                values.push_back(static_cast<const OLECHAR*>(_bstr_t(value)));
        }
        return values;
    }
};

TEST_F(Recordset, WalksTheTableToItsEnd) {
    ADODB::_ConnectionPtr connection = OpenConnection();
    ADODB::_RecordsetPtr recordset = OpenTable(connection, u"cars");
    ADODB::FieldsPtr fields = recordset->GetFields();
    // A wrong count stops the test here, because the loop below asks for positions 0 to 2 without
    // checking again.
    ASSERT_EQ(fields->GetCount(), 3);
    ASSERT_EQ(recordset->GetRecordCount(), 3);

    std::vector<std::u16string> names;
    std::vector<ADODB::DataTypeEnum> types;
    for (short c = 0; c < 3; ++c) {
        ADODB::FieldPtr field = fields->GetItem(_variant_t(c));
        names.push_back(static_cast<const OLECHAR*>(field->GetName()));
        types.push_back(field->GetType());
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"make", u"mpg", u"cyl"}));
    EXPECT_EQ(types, (std::vector<ADODB::DataTypeEnum>{ADODB::adChar, ADODB::adDouble, ADODB::adInteger}));

    std::vector<std::vector<std::u16string>> rows;
    // The end is tested before each read, so a table without rows would give no pass at all. With
    // three rows the body runs three times, and the third MoveNext reaches the end without an
    // error.
    while (!recordset->GetEndOfFile()) {
        rows.push_back(Row(fields));
        recordset->MoveNext();
    }
    // The two blanks after VW must survive: text is handed over untrimmed, and the empty cell
    // stays distinct from the null ones.
    EXPECT_EQ(rows, (std::vector<std::vector<std::u16string>>{
                        {u"Audi", u"21.5", u"4"}, {u"<empty>", u"<null>", u"6"}, {u"VW  ", u"-0.25", u"<null>"}}));
    EXPECT_EQ(source_.log.openedTables, std::vector<std::u16string>{u"cars"});
    recordset->Close();
    connection->Close();
}

// Reads the first row through three kinds of index, a long, a name and an int. The type of the
// result depends on the column and not on the index, and each vt is checked before the matching
// union member is read.
TEST_F(Recordset, ValuesKeepTheirVariantTypes) {
    ADODB::_ConnectionPtr connection = OpenConnection();
    ADODB::_RecordsetPtr recordset = OpenTable(connection, u"cars");
    ADODB::FieldsPtr fields = recordset->GetFields();
    _variant_t make = fields->GetItem(_variant_t(0L))->GetValue();
    _variant_t mpg = fields->GetItem(_variant_t(u"MPG"))->GetValue();  // by name, any case
    _variant_t cyl = fields->GetItem(_variant_t(2))->GetValue();
    EXPECT_EQ(make.vt, VT_BSTR);
    EXPECT_EQ(mpg.vt, VT_R8);
    EXPECT_EQ(mpg.dblVal, 21.5);
    EXPECT_EQ(cyl.vt, VT_I4);
    EXPECT_EQ(cyl.lVal, 4);
}

TEST_F(Recordset, FieldObjectsAreMadeOncePerColumn) {
    ADODB::_ConnectionPtr connection = OpenConnection();
    ADODB::_RecordsetPtr recordset = OpenTable(connection, u"cars");
    ADODB::FieldsPtr fields = recordset->GetFields();
    // The baseline is taken before the first GetItem, so even that first fetch must not raise the
    // number of live objects.
    const long objects = com::LiveObjectCount();
    _variant_t index(short(1));
    // The smart pointer returned by GetItem is gone after this statement. The raw address is kept
    // for comparison only and is not dereferenced.
    ADODB::Field* first = fields->GetItem(index).GetInterfacePtr();
    for (int i = 0; i < 100; ++i) EXPECT_EQ(fields->GetItem(index).GetInterfacePtr(), first);
    EXPECT_EQ(com::LiveObjectCount(), objects);
}

TEST_F(Recordset, RecordCountComesFromTheTableAndNeverWraps) {
    struct Case {
        // The count the table itself gives; it is set independently of the three rows that are
        // really there.
        std::optional<std::int64_t> stated;
        std::optional<LONG> reported;  // none: an error
    };
    // Any negative count is reported as -1, so -7 becomes -1. 2147483647 is the largest LONG and
    // passes unchanged; one more does not fit and must raise an error, where a plain cast would
    // give -2147483648.
    for (const Case c :
         {Case{1, 1}, Case{-1, -1}, Case{-7, -1}, Case{2147483647, 2147483647}, Case{2147483648LL, std::nullopt}}) {
        // The count has to be in place before OpenTable, and each pass opens a fresh connection
        // and recordset on the changed table.
        source_.tables[u"cars"].recordCount = c.stated;
        ADODB::_ConnectionPtr connection = OpenConnection();
        ADODB::_RecordsetPtr recordset = OpenTable(connection, u"cars");
        if (c.reported) {
            EXPECT_EQ(recordset->GetRecordCount(), *c.reported);
        } else {
            // Opening has already succeeded at this point: the overflow is reported only when the
            // count is asked for, and the message names the full number.
            auto [hr, description] = FailureOf([&] { recordset->GetRecordCount(); });
            EXPECT_EQ(hr, DISP_E_OVERFLOW);
            EXPECT_NE(description.find(u"2147483648 records"), std::u16string::npos);
        }
    }
}

TEST_F(Recordset, EmptyTableStandsAtItsEnd) {
    // One column, no rows and no stated count: the recordset must then report 0 records.
    source_.tables[u"empty"].columns = {{u"x", ADODB::adDouble}};
    ADODB::_ConnectionPtr connection = OpenConnection();
    ADODB::_RecordsetPtr recordset = OpenTable(connection, u"empty");
    EXPECT_EQ(recordset->GetRecordCount(), 0);
    EXPECT_EQ(recordset->GetEndOfFile(), VARIANT_TRUE);
    // The column can still be looked up by position; it is reading its value that fails, as the
    // message about Field.Value of "x" shows.
    auto [hr, description] = FailureOf([&] { recordset->GetFields()->GetItem(_variant_t(0))->GetValue(); });
    EXPECT_EQ(hr, AdoError(ADODB::adErrNoCurrentRecord));
    EXPECT_NE(description.find(u"Field.Value of \"x\""), std::u16string::npos);
}

TEST_F(Recordset, MovingOrReadingPastTheEndFails) {
    ADODB::_ConnectionPtr connection = OpenConnection();
    ADODB::_RecordsetPtr recordset = OpenTable(connection, u"cars");
    ADODB::FieldsPtr fields = recordset->GetFields();
    // The recordset starts on row 0, so the moves land on row 1, row 2 and the end. Reaching the
    // end is not an error; the next move from there is.
    for (int i = 0; i < 3; ++i) recordset->MoveNext();
    EXPECT_EQ(recordset->GetEndOfFile(), VARIANT_TRUE);
    EXPECT_EQ(FailureOf([&] { recordset->MoveNext(); }).first, AdoError(ADODB::adErrNoCurrentRecord));
    EXPECT_EQ(FailureOf([&] { fields->GetItem(_variant_t(short(0)))->GetValue(); }).first,
              AdoError(ADODB::adErrNoCurrentRecord));
    // The metadata stays readable at the end.
    EXPECT_EQ(fields->GetItem(_variant_t(short(0)))->GetType(), ADODB::adChar);
}

TEST_F(Recordset, ClosedObjectsRefuseEveryOperation) {
    ADODB::_ConnectionPtr connection = OpenConnection();
    ADODB::_RecordsetPtr recordset = OpenTable(connection, u"cars");
    ADODB::FieldsPtr fields = recordset->GetFields();
    // Collection and field are fetched while the recordset is open, so the failures below come
    // from objects the caller already holds.
    ADODB::FieldPtr field = fields->GetItem(_variant_t(short(0)));
    recordset->Close();
    EXPECT_EQ(source_.log.liveTables, 0) << "closing releases the provider's table";
    // The state can still be asked for after closing, unlike the operations that follow.
    EXPECT_EQ(recordset->GetState(), ADODB::adStateClosed);
    const HRESULT closed = AdoError(ADODB::adErrObjectClosed);
    EXPECT_EQ(FailureOf([&] { recordset->MoveNext(); }).first, closed);
    EXPECT_EQ(FailureOf([&] { recordset->GetEndOfFile(); }).first, closed);
    EXPECT_EQ(FailureOf([&] { recordset->GetRecordCount(); }).first, closed);
    EXPECT_EQ(FailureOf([&] { recordset->GetFields(); }).first, closed);
    // Closing twice is an error too, so cleanup code has to look at the state first or expect this
    // failure.
    EXPECT_EQ(FailureOf([&] { recordset->Close(); }).first, closed);
    EXPECT_EQ(FailureOf([&] { fields->GetCount(); }).first, closed);
    EXPECT_EQ(FailureOf([&] { fields->GetItem(_variant_t(short(0))); }).first, closed);
    EXPECT_EQ(FailureOf([&] { field->GetValue(); }).first, closed);
    auto [hr, description] = FailureOf([&] { field->GetName(); });
    EXPECT_EQ(hr, closed);
    EXPECT_EQ(description, u"Field.Name: Operation is not allowed when the object is closed.");

    connection->Close();
    EXPECT_EQ(FailureOf([&] { connection->Close(); }).first, closed);
    EXPECT_EQ(source_.log.liveSessions, 0);
}

TEST_F(Recordset, ClosingTheConnectionClosesItsRecordsets) {
    ADODB::_ConnectionPtr connection = OpenConnection();
    ADODB::_RecordsetPtr recordset = OpenTable(connection, u"cars");
    ADODB::FieldsPtr fields = recordset->GetFields();
    // The recordset is left open here. Closing the connection must reach it and the collection
    // fetched from it, while a new open on the closed connection fails with a different code,
    // adErrInvalidConnection.
    connection->Close();
    EXPECT_EQ(FailureOf([&] { recordset->MoveNext(); }).first, AdoError(ADODB::adErrObjectClosed));
    EXPECT_EQ(FailureOf([&] { fields->GetCount(); }).first, AdoError(ADODB::adErrObjectClosed));
    EXPECT_EQ(FailureOf([&] { OpenTable(connection, u"cars"); }).first, AdoError(ADODB::adErrInvalidConnection));
}

TEST_F(Recordset, OpenRefusesWhatItCannotOpen) {
    ADODB::_ConnectionPtr connection = OpenConnection();
    ADODB::_RecordsetPtr recordset;
    ASSERT_EQ(recordset.CreateInstance(__uuidof(ADODB::Recordset)), S_OK);
    // The connection travels as an IDispatch pointer inside a variant, the form in which Open
    // takes an existing connection.
    const _variant_t active(static_cast<IDispatch*>(connection.GetInterfacePtr()));
    struct Case {
        _variant_t source, connection;
        long options;
        HRESULT hr;
    };
    // In order: no connection, a connection string in place of an open connection, a number as the
    // table name, a command text, and a table the source does not have.
    const Case cases[] = {
        {_variant_t(u"cars"), _variant_t(), ADODB::adCmdTableDirect, AdoError(ADODB::adErrInvalidConnection)},
        {_variant_t(u"cars"), _variant_t(kConnection), ADODB::adCmdTableDirect,
         AdoError(ADODB::adErrInvalidConnection)},
        {_variant_t(7L), active, ADODB::adCmdTableDirect, AdoError(ADODB::adErrInvalidArgument)},
        {_variant_t(u"select * from cars"), active, ADODB::adCmdText, AdoError(ADODB::adErrFeatureNotAvailable)},
        {_variant_t(u"trucks"), active, ADODB::adCmdTableDirect, E_FAIL},
    };
    // The same recordset takes every refused call, so a refusal must leave it closed and usable;
    // the successful Open after the loop depends on that.
    for (const Case& c : cases)
        EXPECT_EQ(FailureOf([&] {
                      recordset->Open(c.source, c.connection, ADODB::adOpenStatic, ADODB::adLockReadOnly, c.options);
                  }).first,
                  c.hr);
    // This open uses another cursor type and adCmdTable, which are accepted as well. It leaves the
    // recordset open, so the next call fails for that reason alone.
    recordset->Open(_variant_t(u"cars"), active, ADODB::adOpenForwardOnly, ADODB::adLockReadOnly, ADODB::adCmdTable);
    EXPECT_EQ(FailureOf([&] {
                  recordset->Open(_variant_t(u"cars"), active, ADODB::adOpenStatic, ADODB::adLockReadOnly,
                                  ADODB::adCmdTableDirect);
              }).first,
              AdoError(ADODB::adErrObjectOpen));
}

TEST_F(Recordset, ProviderFailuresBecomeErrorInformation) {
    testsupport::MemoryTable& cars = source_.tables[u"cars"];
    // The key is row then column, both from 0: the value of cyl in the second row fails. The
    // quotes and the backslash in the message must arrive unchanged.
    cars.failValue[{1, 2}] = {E_UNEXPECTED, "page 2 of cars.sas7bdat: \"cyl\" is garbled \\ here"};
    // Keyed by the row being entered, so the first MoveNext, onto row 1, succeeds and the second,
    // onto row 2, fails.
    cars.failMoveOnto[2] = {E_FAIL, "page 3 of cars.sas7bdat: bad subheader"};
    ADODB::_ConnectionPtr connection = OpenConnection();
    ADODB::_RecordsetPtr recordset = OpenTable(connection, u"cars");
    ADODB::FieldsPtr fields = recordset->GetFields();
    recordset->MoveNext();
    auto [valueHr, valueDescription] = FailureOf([&] { fields->GetItem(_variant_t(short(2)))->GetValue(); });
    EXPECT_EQ(valueHr, E_UNEXPECTED);
    EXPECT_EQ(valueDescription, u"page 2 of cars.sas7bdat: \"cyl\" is garbled \\ here");
    auto [moveHr, moveDescription] = FailureOf([&] { recordset->MoveNext(); });
    EXPECT_EQ(moveHr, E_FAIL);
    EXPECT_EQ(moveDescription, u"page 3 of cars.sas7bdat: bad subheader");

    // Set only now, after the first recordset has been opened, so that the failure strikes the
    // second open alone.
    cars.failOpen = testsupport::Failure{E_FAIL, "cars.sas7bdat: not a SAS data set"};
    ADODB::_RecordsetPtr second;
    ASSERT_EQ(second.CreateInstance(__uuidof(ADODB::Recordset)), S_OK);
    auto [openHr, openDescription] = FailureOf([&] {
        second->Open(_variant_t(u"cars"), _variant_t(static_cast<IDispatch*>(connection.GetInterfacePtr())),
                     ADODB::adOpenStatic, ADODB::adLockBatchOptimistic, ADODB::adCmdTableDirect);
    });
    EXPECT_EQ(openHr, E_FAIL);
    EXPECT_EQ(openDescription, u"cars.sas7bdat: not a SAS data set");
}

TEST_F(Recordset, FieldsRefuseUnknownPositionsAndNames) {
    ADODB::_ConnectionPtr connection = OpenConnection();
    ADODB::_RecordsetPtr recordset = OpenTable(connection, u"cars");
    ADODB::FieldsPtr fields = recordset->GetFields();
    struct Case {
        _variant_t index;
        HRESULT hr;
        const char16_t* says;
    };
    // Position 3 is one past the last of three columns. A double is refused for its type (VT_R8 is
    // 5) even though 1.0 would name a valid position.
    const Case cases[] = {
        {_variant_t(short(3)), AdoError(ADODB::adErrItemNotFound), u"no field at position 3 (there are 3)"},
        {_variant_t(short(-1)), AdoError(ADODB::adErrItemNotFound), u"position -1"},
        {_variant_t(u"weight"), AdoError(ADODB::adErrItemNotFound), u"no field is named \"weight\""},
        {_variant_t(1.0), AdoError(ADODB::adErrInvalidArgument), u"not variant type 5"}};
    for (const Case& c : cases) {
        auto [hr, description] = FailureOf([&] { fields->GetItem(c.index); });
        EXPECT_EQ(hr, c.hr);
        EXPECT_NE(description.find(c.says), std::u16string::npos)
            << std::string(description.begin(), description.end());
    }
}

// A caller other than GetItem may leave bytes set above a 16-bit position;
// the position is its 16 bits alone, and a negative one is still refused.
TEST_F(Recordset, FieldsReadAShortPositionFromItsSixteenBitsAlone) {
    ADODB::_ConnectionPtr connection = OpenConnection();
    ADODB::_RecordsetPtr recordset = OpenTable(connection, u"cars");
    ADODB::FieldsPtr fields = recordset->GetFields();
    struct Case {
        std::uint64_t word;  // the index's 8 value bytes
        HRESULT hr;
        const char16_t* name;
    };
    // Only the low 16 bits count: 0x0123456700000002 gives 2, the column cyl, and
    // 0xFFFFFFFFFFFF0001 gives 1, mpg. 0xFFFF read as a signed short is -1, so it is refused
    // although the bits above it are zero.
    const Case cases[] = {{0x0000000000000002, S_OK, u"cyl"},
                          {0x0123456700000002, S_OK, u"cyl"},
                          {0xFFFFFFFFFFFF0001, S_OK, u"mpg"},
                          {0x000000000000FFFF, AdoError(ADODB::adErrItemNotFound), nullptr}};
    for (const Case& c : cases) {
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I2;
        // All eight value bytes are written at once; on a little-endian machine iVal overlays the
        // lowest two of them.
        index.ullVal = c.word;
        ADODB::Field* field = nullptr;
        // The raw method returns its HRESULT, where the GetItem wrapper would raise it, and on
        // failure it must leave the out pointer null.
        EXPECT_EQ(fields->get_Item(index, &field), c.hr) << std::hex << c.word;
        if (c.name == nullptr) {
            EXPECT_EQ(field, nullptr);
            continue;
        }
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(std::u16string(static_cast<const char16_t*>(field->GetName())), c.name) << std::hex << c.word;
        // get_Item handed over a reference in a raw pointer, so it has to be given back by hand.
        field->Release();
    }
}

TEST_F(Recordset, ObjectsReleasedWithoutClosingLeaveNothingBehind) {
    // As after a failed reading: nothing is closed, every object is released.
    {
        ADODB::_ConnectionPtr connection = OpenConnection();
        ADODB::_RecordsetPtr recordset = OpenTable(connection, u"cars");
        // The temporary Fields pointer is released at the end of this statement, yet the field
        // must still deliver its value on the next line.
        ADODB::FieldPtr field = recordset->GetFields()->GetItem(_variant_t(short(0)));
        _variant_t value = field->GetValue();
        // Shows that objects really were alive inside the block, so the zero counts after it mean
        // something.
        EXPECT_GT(com::LiveObjectCount(), 0);
    }
    EXPECT_EQ(source_.log.liveTables, 0);
    EXPECT_EQ(source_.log.liveSessions, 0);
}

TEST_F(AdoTest, ErrorsCarryTheirDescriptionOnlyForTheInterfaceCalled) {
    ADODB::_ConnectionPtr connection = OpenConnection();
    ISupportErrorInfo* support = nullptr;
    ASSERT_EQ(connection->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), S_OK);
    // _Connection extends Connection15, and the object vouches for both. For an interface it does
    // not report on, the answer is S_FALSE, which is a success code, so callers must compare with
    // S_OK.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(__uuidof(ADODB::Connection15)), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(__uuidof(ADODB::_Connection)), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(__uuidof(ADODB::Recordset15)), S_FALSE);
    support->Release();

    ADODB::_ConnectionPtr absent;
    // A call through an empty smart pointer raises E_POINTER; with no object to ask, there is no
    // description.
    auto [hr, description] = FailureOf([&] { absent->Open(kConnection, _bstr_t(), _bstr_t(), 0); });
    EXPECT_EQ(hr, E_POINTER);
    EXPECT_EQ(description, u"");
}

}  // namespace
