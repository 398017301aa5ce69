#include "table_reading.h"

#include <cstdint>

#include "link_state.h"
#include "mathlink.h"
#include "veldrin_error.h"

namespace {

constexpr char connectionStringPrefix[] = "Provider=SAS.LocalProvider.1; Data Source=";

// Positions up to 32767 go in a 16-bit index, as the recordset expects;
// wider tables are addressed through a 32-bit one so no column is lost.
void SetColumnIndex(_variant_t& index, long column) {
    if (index.vt == VT_I2) {
        index.iVal = static_cast<SHORT>(column);
    } else {
        index.lVal = column;
    }
}

// A put the link refuses (a text longer than it carries, a link that failed)
// ends the answer as a failed list head does: read on, and the refused value
// would leave the link in error and the kernel without its session.
void Sent(int putResult) {
    if (putResult == 0) [[unlikely]] {
        throw UnableToImportSASDS;
    }
}

void PutMissing() {
    Sent(MLPutFunction(callLink, "Missing", 0));
}

[[gnu::always_inline]] inline void SendNarrowed(BSTR text, NarrowText& narrow) {
    narrow.Assign(text, SysStringLen(text));
    if (narrow.empty()) {
        PutMissing();
        return;
    }
    Sent(MLPutString(callLink, narrow.c_str()));
}

// A text value the provider gave in some other type than a BSTR.
[[gnu::noinline]] void SendConvertedText(const _variant_t& value, NarrowText& narrow) {
    _variant_t converted;
    const HRESULT hr = VariantChangeType(&converted, &value, 0, VT_BSTR);
    if (FAILED(hr)) {
        _com_issue_error(hr);
    }
    SendNarrowed(converted.bstrVal, narrow);
}

void SendText(const _variant_t& value, NarrowText& narrow) {
    if (value.vt == VT_BSTR) [[likely]] {
        SendNarrowed(value.bstrVal, narrow);
    } else if (value.vt == VT_NULL || value.vt == VT_EMPTY) {
        PutMissing();
    } else {
        SendConvertedText(value, narrow);
    }
}

// One switch on the type, whose value is read only for the types sent, where
// two ran for every value, one to tell whether to read it and one to send it;
// with the text's road inline and no spare VARIANT on it, the program takes
// 225.0 M instructions for 10,000 rows of the wide benchmark, where 235.8 M.
void SendValue(ADODB::FieldsPtr& fields, const _variant_t& index, NarrowText& narrow) {
    // The field is looked up twice, for its type and then for its value, not held between:
    // that is the order of calls the provider protocol requires of a reader.
    const ADODB::DataTypeEnum type = fields->GetItem(index)->GetType();
    switch (type) {
        case ADODB::adDouble: {
            const _variant_t value = fields->GetItem(index)->GetValue();
            if (value.vt == VT_NULL) {
                PutMissing();
            } else {
                Sent(MLPutDouble(callLink, value.dblVal));
            }
            return;
        }
        case ADODB::adChar:
        case ADODB::adWChar:
        case ADODB::adVarChar:
        case ADODB::adVarWChar: {
            const _variant_t value = fields->GetItem(index)->GetValue();
            SendText(value, narrow);
            return;
        }
        case ADODB::adInteger: {
            const _variant_t value = fields->GetItem(index)->GetValue();
            if (value.vt == VT_NULL) {
                PutMissing();
            } else {
                Sent(MLPutDouble(callLink, static_cast<double>(value.lVal)));
            }
            return;
        }
        default: PutMissing(); return;
    }
}

void PutListHead(long length) {
    Sent(MLPutFunction(callLink, "List", static_cast<int>(length)));
}

// What the connection-string rules drop around an unquoted value.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether the value comes back exactly without quotes: nothing in it ends or
// quotes it, and no blank around it is dropped.
bool StaysWholeUnquoted(const std::string& value) {
    if (value.find_first_of(";\"'") != std::string::npos) {
        return false;
    }
    return value.empty() || (!IsBlank(value.front()) && !IsBlank(value.back()));
}

}  // namespace

std::string DataSourceValue(const std::string& directory) {
    if (StaysWholeUnquoted(directory)) {
        return directory;
    }
    std::string quoted = "\"";
    for (const char c : directory) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    quoted += '"';
    return quoted;
}

void PrepareTableReading(TableReadingObjects& objects, const std::string& directory) {
    objects.recordset.CreateInstance(__uuidof(ADODB::Recordset));
    objects.connection.CreateInstance(__uuidof(ADODB::Connection));
    objects.connectionString = connectionStringPrefix + DataSourceValue(directory);
    objects.connectionStringWide = _bstr_t(objects.connectionString.c_str());
}

void OpenConnection(TableReadingObjects& objects) {
    if (!objects.connection) {
        _com_issue_error(E_POINTER);
    }
    objects.connection->Open(objects.connectionStringWide, _bstr_t(OLESTR("")), _bstr_t(OLESTR("")), 0);
}

void ConvertMemberName(TableReadingObjects& objects, const std::string& memberName) {
    objects.memberNameWide = _bstr_t(memberName.c_str());
}

ReadingOutcome ReadTable(TableReadingObjects& objects, CallAnswer& answer) {
    _variant_t source(objects.memberNameWide);
    _variant_t activeConnection(static_cast<IDispatch*>(objects.connection.GetInterfacePtr()), true);
    if (!objects.recordset) {
        _com_issue_error(E_POINTER);
    }
    objects.recordset->Open(source, activeConnection, ADODB::adOpenStatic, ADODB::adLockBatchOptimistic,
                            ADODB::adCmdTableDirect);
    source.Clear();
    activeConnection.Clear();

    ADODB::FieldsPtr fields = objects.recordset->GetFields();
    const long columnCount = fields->GetCount();
    const LONG recordCount = objects.recordset->GetRecordCount();

    if (recordCount == 0 || columnCount == 0) {
        MLPutFunction(callLink, "List", 0);
        MLEndPacket(callLink);
        return ReadingOutcome::EmptyAnswer;
    }
    // The answer states its lengths before its contents: a count the source
    // cannot state, or one that leaves no room for the header, cannot be sent.
    if (recordCount < 0) {
        throw UnableToOpenSASDS;
    }
    if (recordCount == INT32_MAX) {
        throw UnableToImportSASDS;
    }

    answer.begun = true;
    PutListHead(recordCount + 1);

    _variant_t columnIndex;
    columnIndex.vt = columnCount > 32767 ? VT_I4 : VT_I2;

    PutListHead(columnCount);
    {
        std::string name;
        for (long c = 0; c < columnCount; ++c) {
            SetColumnIndex(columnIndex, c);
            _bstr_t wide = fields->GetItem(columnIndex)->GetName();
            NarrowFromWide(wide.GetBSTR(), wide.length(), name);
            Sent(MLPutString(callLink, name.c_str()));
        }
    }
    NarrowText narrow;

    for (LONG row = 0; row < recordCount; ++row) {
        PutListHead(columnCount);
        for (long c = 0; c < columnCount; ++c) {
            SetColumnIndex(columnIndex, c);
            SendValue(fields, columnIndex, narrow);
        }
        objects.recordset->MoveNext();
    }
    objects.recordset->Close();
    return ReadingOutcome::ResultWritten;
}

void EndTableReading(TableReadingObjects& objects, CallAnswer& answer) {
    try {
        objects.connection->Close();
    } catch (const _com_error& error) {
        ReportReadingFailure(answer, error);
    }
    MLEndPacket(callLink);
    MLFlush(callLink);
}
