#include "table.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Field.Value's roads write a variant's type whole, its reserved words with
// it, in one store (ado::ColumnRead).
void SetType(VARIANT* out, VARTYPE type) {
    static_assert(offsetof(VARIANT, vt) == 0 && offsetof(VARIANT, wReserved3) == 6);
    const std::uint64_t word = std::endian::native == std::endian::little ? type : std::uint64_t{type} << 48;
    std::memcpy(out, &word, sizeof word);
}

}  // namespace

DataSetTable::DataSetTable(const std::string& hostPath, const std::string& displayName)
    : dataSet_(OpenDataSet(hostPath, displayName)), cursor_(dataSet_), decoder_(dataSet_.TextEncoding()) {
    try {
        const std::vector<sas::Column>& columns = dataSet_.Columns();
        std::uint64_t rowHolds = 0;  // bytes, at least: the row holds every column
        for (const sas::Column& column : columns)
            rowHolds = std::max(rowHolds, std::uint64_t{column.offset} + column.length);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const sas::Column& column = columns[i];
            const bool number = column.kind == ColumnKind::Number;
            columns_.push_back({decoder_.ToUtf16(column.name), number ? ADODB::adDouble : ADODB::adChar});
            Cell cell{column.offset, 0, Cell::Kind::Number, 0};
            if (number && cursor_.PlainNumber(i)) {
                cell.kind = Cell::Kind::PlainNumber;
            } else if (!number && decoder_.AsciiCompatible() && column.length <= UINT16_MAX) {
                cell.kind = std::endian::native == std::endian::little && column.length >= 1 && column.length <= 8 &&
                                    column.offset + std::uint64_t{8} <= rowHolds
                                ? Cell::Kind::ShortAsciiText
                                : Cell::Kind::AsciiText;
                cell.length = static_cast<std::uint16_t>(column.length);
                if (cell.kind == Cell::Kind::ShortAsciiText)
                    cell.bitsPast = static_cast<std::uint8_t>(64 - 8 * column.length);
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
    if (kind == Cell::Kind::AsciiText || kind == Cell::Kind::ShortAsciiText || kind == Cell::Kind::Text) {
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
    else if (cell.kind == Cell::Kind::ShortAsciiText)
        read.read = ShortAsciiTextValue;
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
        SetType(out, VT_R8);
        out->dblVal = number;
    } else {
        SetType(out, VT_NULL);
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
    SetType(out, VT_BSTR);
    return S_OK;
}

// A text of up to 8 bytes in one load of the row: its blanks trimmed and its
// ASCII tested in the word, and, in the stand-in, widened whole into a block
// of the string cache, which holds 16 bytes of text and a terminator after
// them (a text of the wide benchmark: 41 instructions, where AsciiTextValue's
// loops took 69; 172.7 M against 186.6 M for bench/sas's sas_provider_read on
// 10,000 rows of 100 columns of sasgen --bench).
HRESULT DataSetTable::ShortAsciiTextValue(const ado::ColumnRead& read, VARIANT* out) noexcept {
    const auto& table = static_cast<const DataSetTable&>(*read.table);
    const Cell cell = CellOf(read);
    std::uint64_t word;
    std::memcpy(&word, table.cursor_.Row() + cell.offset, sizeof word);
    word &= ~std::uint64_t{0} >> cell.bitsPast;  // the column's own bytes
    if ((word & 0x8080808080808080ull) != 0) [[unlikely]]
        return TextThroughValue(nullptr, read, out);
    // A byte is blank or NUL exactly when only its 0x20 bit may be set.
    const std::uint64_t kept = word & ~0x2020202020202020ull;
    const std::size_t length = static_cast<std::size_t>(std::bit_width(kept) + 7) / 8;
#if defined(VELDRIN_TAKE_CACHED_STRING) && defined(__SSE2__)
    static_assert(com::detail::kStringClassBytes >= com::detail::kStringHeader + 8 * sizeof(OLECHAR) + 4);
    BSTR text = com::detail::TakeCachedString(static_cast<UINT>(length));
    if (text == nullptr) [[unlikely]]
        return TextThroughValue(nullptr, read, out);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(text),
                     _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(word)), _mm_setzero_si128()));
    const std::uint32_t terminator = 0;  // the NUL and the block's byte after it
    std::memcpy(text + length, &terminator, sizeof terminator);
#else
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (text == nullptr) [[unlikely]]
        return TextThroughValue(nullptr, read, out);
    detail::WidenAsciiBytes(reinterpret_cast<const char*>(&word), length, reinterpret_cast<char16_t*>(text));
#endif
    out->bstrVal = text;
    SetType(out, VT_BSTR);
    return S_OK;
}

HRESULT DataSetTable::TextThroughValue(BSTR text, const ado::ColumnRead& read, VARIANT* out) noexcept {
    SysFreeString(text);
    return read.throughValue(read, out);
}

}  // namespace sas::provider
