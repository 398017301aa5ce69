#include "table.h"

#include "ansi_encoding.h"
#include "oleauto.h"
#include "winerror.h"

namespace sas::provider {
namespace {

[[noreturn]] void Fail(const FormatError& error) {
    throw ado::ProviderError(E_FAIL, error.what());
}

DataSet OpenDataSet(const std::string& hostPath, const std::string& displayName) {
    try {
        return DataSet::Open(hostPath, displayName, OpenOptions{AnsiIconvName()});
    } catch (const FormatError& error) {
        Fail(error);
    }
}

}  // namespace

DataSetTable::DataSetTable(const std::string& hostPath, const std::string& displayName)
    : dataSet_(OpenDataSet(hostPath, displayName)), cursor_(dataSet_), decoder_(dataSet_.TextEncoding()) {
    try {
        for (const sas::Column& column : dataSet_.Columns()) {
            columns_.push_back(
                {decoder_.ToUtf16(column.name), column.kind == ColumnKind::Number ? ADODB::adDouble : ADODB::adChar});
        }
    } catch (const FormatError& error) {
        Fail(error);
    }
}

std::int64_t DataSetTable::RecordCount() const {
    return static_cast<std::int64_t>(dataSet_.RowCount());
}

bool DataSetTable::Next() {
    try {
        return cursor_.Next();
    } catch (const FormatError& error) {
        Fail(error);
    }
}

BSTR DataSetTable::Converted(std::string_view bytes) {
    try {
        decoder_.ToUtf16(bytes, text_);
    } catch (const FormatError& error) {
        Fail(error);
    }
    BSTR text = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text_.data()), static_cast<UINT>(text_.size()));
    if (!text) throw ado::ProviderError(E_OUTOFMEMORY, "SAS data sets: no memory for a text value");
    return text;
}

void DataSetTable::Value(std::size_t column, VARIANT* out) {
    if (columns_[column].type == ADODB::adDouble) {
        double number;
        if (cursor_.Number(column, number)) {
            out->vt = VT_R8;
            out->dblVal = number;
        } else {
            out->vt = VT_NULL;
        }
        return;
    }
    out->bstrVal = Text(column);
    out->vt = VT_BSTR;
}

// Out of line, so that a number's road saves and restores no registers: a
// number costs 17 instructions here, where it took 35.
BSTR DataSetTable::Text(std::size_t column) {
    const std::string_view bytes = cursor_.Text(column);
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(bytes.size()));
    if (!text) throw ado::ProviderError(E_OUTOFMEMORY, "SAS data sets: no memory for a text value");
    if (!decoder_.WidenAscii(bytes, reinterpret_cast<char16_t*>(text))) {
        SysFreeString(text);
        text = Converted(bytes);
    }
    return text;
}

}  // namespace sas::provider
