#include "table.h"

#include <bit>
#include <cstring>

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
        const std::vector<sas::Column>& columns = dataSet_.Columns();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const sas::Column& column = columns[i];
            const bool number = column.kind == ColumnKind::Number;
            columns_.push_back({decoder_.ToUtf16(column.name), number ? ADODB::adDouble : ADODB::adChar});
            Cell cell{column.offset, 0, Cell::Kind::Number};
            if (number && cursor_.PlainNumber(i)) {
                cell.kind = Cell::Kind::PlainNumber;
            } else if (!number && decoder_.AsciiCompatible() && column.length <= UINT16_MAX) {
                cell.kind = Cell::Kind::AsciiText;
                cell.length = static_cast<std::uint16_t>(column.length);
            } else if (!number) {
                cell.kind = Cell::Kind::Text;
            }
            cells_.push_back(cell);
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
    const Cell::Kind kind = cells_[column].kind;
    if (kind == Cell::Kind::AsciiText || kind == Cell::Kind::Text) {
        out->bstrVal = Text(column);
        out->vt = VT_BSTR;
        return;
    }
    double number;
    if (cursor_.Number(column, number)) {
        out->vt = VT_R8;
        out->dblVal = number;
    } else {
        out->vt = VT_NULL;
    }
}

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

void DataSetTable::PlanRead(ado::ColumnRead& read) {
    const Cell& cell = cells_[read.column];
    if (cell.kind == Cell::Kind::PlainNumber)
        read.read = PlainNumberValue;
    else if (cell.kind == Cell::Kind::AsciiText)
        read.read = AsciiTextValue;
    read.place = std::bit_cast<std::uint64_t>(cell);
}

// Once per value read: a number of 8 bytes in this machine's order is read
// from the row with no call.
HRESULT DataSetTable::PlainNumberValue(const ado::ColumnRead& read, VARIANT* out) noexcept {
    const auto& table = static_cast<const DataSetTable&>(*read.table);
    const Cell cell = CellOf(read);
    std::uint64_t bits;
    std::memcpy(&bits, table.cursor_.Row() + cell.offset, sizeof bits);
    const double number = std::bit_cast<double>(bits);
    if (number == number) [[likely]] {  // every SAS missing value is a NaN
        out->vt = VT_R8;
        out->dblVal = number;
    } else {
        out->vt = VT_NULL;
    }
    return S_OK;
}

// An ASCII text is trimmed, and widened straight into its BSTR, in one
// function with no call: the stand-in's string cache hands out a block whose
// text is written here whole (Windows' SysAllocStringLen(NULL, n) leaves it
// unwritten too). A text outside ASCII, or one the cache has no block for,
// goes through Value, reached by a jump.
HRESULT DataSetTable::AsciiTextValue(const ado::ColumnRead& read, VARIANT* out) noexcept {
    const auto& table = static_cast<const DataSetTable&>(*read.table);
    const Cell cell = CellOf(read);
    const char* bytes = reinterpret_cast<const char*>(table.cursor_.Row() + cell.offset);
    const std::size_t length = Cursor::TrimmedLength(bytes, cell.length);
#if defined(VELDRIN_TAKE_CACHED_STRING)
    BSTR text = com::detail::TakeCachedString(static_cast<UINT>(length));
#else
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(length));
#endif
    if (text == nullptr || !detail::WidenAsciiBytes(bytes, length, reinterpret_cast<char16_t*>(text))) [[unlikely]]
        return TextThroughValue(text, read, out);
    out->bstrVal = text;
    out->vt = VT_BSTR;
    return S_OK;
}

HRESULT DataSetTable::TextThroughValue(BSTR text, const ado::ColumnRead& read, VARIANT* out) noexcept {
    SysFreeString(text);
    return read.throughValue(read, out);
}

}  // namespace sas::provider
