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

// Once per value read: a number of 8 bytes in this machine's order is read
// from the row here, with no call (15 instructions), an ASCII text on a road
// of its own reached by a jump; every other value goes through Value.
HRESULT DataSetTable::ReadValue(std::size_t column, VARIANT* out, ValueFallback fallback) noexcept {
    const Cell& cell = cells_[column];
    if (cell.kind == Cell::Kind::PlainNumber) [[likely]] {
        std::uint64_t bits;
        std::memcpy(&bits, cursor_.Row() + cell.offset, sizeof bits);
        const double number = std::bit_cast<double>(bits);
        if (number == number) [[likely]] {  // every SAS missing value is a NaN
            out->vt = VT_R8;
            out->dblVal = number;
        } else {
            out->vt = VT_NULL;
        }
        return S_OK;
    }
    if (cell.kind == Cell::Kind::AsciiText) return TextValue(cell, column, out, fallback);
    return fallback(*this, column, out);
}

// An ASCII text is trimmed, and widened straight into its BSTR, in one
// function with no call: the stand-in's string cache hands out a block whose
// text is written here whole (Windows' SysAllocStringLen(NULL, n) leaves it
// unwritten too). A text outside ASCII, or one the cache has no block for,
// goes through Value, reached by a jump.
HRESULT DataSetTable::TextValue(const Cell& cell, std::size_t column, VARIANT* out, ValueFallback fallback) noexcept {
    const char* bytes = reinterpret_cast<const char*>(cursor_.Row() + cell.offset);
    const std::size_t length = Cursor::TrimmedLength(bytes, cell.length);
#if defined(VELDRIN_TAKE_CACHED_STRING)
    BSTR text = com::detail::TakeCachedString(static_cast<UINT>(length));
#else
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(length));
#endif
    if (text == nullptr || !detail::WidenAsciiBytes(bytes, length, reinterpret_cast<char16_t*>(text))) [[unlikely]]
        return TextValueThroughValue(text, column, out, fallback);
    out->bstrVal = text;
    out->vt = VT_BSTR;
    return S_OK;
}

HRESULT DataSetTable::TextValueThroughValue(BSTR text, std::size_t column, VARIANT* out,
                                            ValueFallback fallback) noexcept {
    SysFreeString(text);
    return fallback(*this, column, out);
}

}  // namespace sas::provider
