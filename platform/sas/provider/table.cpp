#include "table.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

#include "ansi_encoding.h"
#include "oleauto.h"
#include "winerror.h"

// Texts widened in SSE2 pieces into blocks of the stand-in's string cache;
// elsewhere (the Windows build, which has no such cache) through
// SysAllocStringLen and the portable roads.
#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(VELDRIN_TAKE_CACHED_STRING)
#define VELDRIN_TEXT_PIECES 1
#endif
#endif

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

// A missing number's end, apart: where the number's road shared its type's
// store, GCC made the type in a register first for both (an instruction a
// number).
[[gnu::noinline]] HRESULT GiveNull(VARIANT* out) {
    SetType(out, VT_NULL);
    return S_OK;
}

// Every text road's end: the new string into out.
HRESULT GiveText(VARIANT* out, BSTR text) {
    out->bstrVal = text;
    SetType(out, VT_BSTR);
    return S_OK;
}

// The bits of kept up to its highest set one, kept's top bit clear: with a bit
// below them, the highest is never missing, so no branch tests for zero, and
// unsigned, so nothing widens it (3 instructions a text fewer).
unsigned WidthOf(std::uint64_t kept) {
    return 63u - static_cast<unsigned>(std::countl_zero(kept << 1 | 1));
}

#if defined(VELDRIN_TEXT_PIECES)
// One bit a byte of an ASCII piece that is neither blank nor NUL (only its
// 0x20 bit may be set in those). Its bytes less that bit are 0 or positive,
// so one signed compare marks the kept ones, where an equal compare's mask
// took two instructions more to invert.
std::uint64_t KeptBytes(__m128i piece) {
    const __m128i kept = _mm_and_si128(piece, _mm_set1_epi8(static_cast<char>(~0x20)));
    return static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(kept, _mm_setzero_si128())));
}

// The pieces' kept bytes, piece I's from bit 16 * I. Folded, not looped: GCC
// kept the loop, and the pieces on the stack for it.
template <std::size_t... I>
std::uint64_t KeptBytes(const __m128i* pieces, std::index_sequence<I...>) {
    return ((KeptBytes(pieces[I]) << 16 * I) | ...);
}

// A piece's 16 bytes widened to 16 units at text + at.
void StoreWidened(__m128i piece, OLECHAR* text, std::size_t at) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(text + at), _mm_unpacklo_epi8(piece, _mm_setzero_si128()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(text + at + 8), _mm_unpackhi_epi8(piece, _mm_setzero_si128()));
}

void StoreTerminator(BSTR text, std::size_t length) {
    const std::uint32_t terminator = 0;  // the NUL and the block's byte after it
    std::memcpy(text + length, &terminator, sizeof terminator);
}
#endif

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
                const std::uint64_t end = std::uint64_t{column.offset} + column.length;
                cell.kind = Cell::Kind::AsciiText;
                cell.length = static_cast<std::uint16_t>(column.length);
                if (std::endian::native == std::endian::little && column.length >= 1 && column.length <= 8) {
                    cell.bitsPast = static_cast<std::uint8_t>(64 - 8 * column.length);
                    if (column.offset + std::uint64_t{8} <= rowHolds) {
                        cell.kind = Cell::Kind::ShortAsciiText;
                    } else if (end >= 8) {
                        cell.kind = Cell::Kind::EndingAsciiText;
                        cell.offset = static_cast<std::uint32_t>(end - 8);
                    }
                }
#if defined(VELDRIN_TEXT_PIECES)
                else if (column.length >= 9 && column.length <= 64) {
                    const bool middle = column.length <= 16 && column.offset + std::uint64_t{16} <= rowHolds;
                    cell.kind = middle ? Cell::Kind::MiddleAsciiText : Cell::Kind::LongAsciiText;
                    cell.blockClass = static_cast<std::uint8_t>(
                        com::detail::StringClassOfRoom(middle ? 16u : static_cast<UINT>(column.length)));
                }
#endif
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
    if (kind != Cell::Kind::PlainNumber && kind != Cell::Kind::Number) {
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
    Cell placed = cell;
    if (cell.kind == Cell::Kind::PlainNumber)
        read.read = PlainNumberValue;
    else if (cell.kind == Cell::Kind::AsciiText)
        read.read = AsciiTextValue;
    else if (cell.kind == Cell::Kind::ShortAsciiText)
        read.read = ShortAsciiTextValue;
    else if (cell.kind == Cell::Kind::EndingAsciiText)
        read.read = EndingAsciiTextValue;
#if defined(VELDRIN_TEXT_PIECES)
    else if (cell.kind == Cell::Kind::LongAsciiText) {
        read.read = cell.length <= 16   ? HalvedAsciiTextValue
                    : cell.length <= 32 ? PiecedAsciiTextValue<2>
                    : cell.length <= 48 ? PiecedAsciiTextValue<3>
                                        : PiecedAsciiTextValue<4>;
        placed.lastPiece = static_cast<std::uint16_t>(cell.length - (cell.length <= 16 ? 8 : 16));
    } else if (cell.kind == Cell::Kind::MiddleAsciiText) {
        read.read = MiddleAsciiTextValue;
        placed.ownBytes = static_cast<std::uint16_t>((1u << cell.length) - 1);
    }
#endif
    read.place = std::bit_cast<std::uint64_t>(placed);
}

// Once per value read: a number of 8 bytes in this machine's order is read
// from the row with no call.
HRESULT DataSetTable::PlainNumberValue(const ado::ColumnRead& read, VARIANT* out) noexcept {
    const auto& table = static_cast<const DataSetTable&>(*read.table);
    const Cell cell = CellOf(read);
    std::uint64_t bits;
    std::memcpy(&bits, table.cursor_.Row() + cell.offset, sizeof bits);
    const double number = std::bit_cast<double>(bits);
    if (number != number) [[unlikely]]  // every SAS missing value is a NaN
        return GiveNull(out);
    SetType(out, VT_R8);
    out->dblVal = number;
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
    return GiveText(out, text);
}

// A text of up to 8 bytes in one load of the row: its blanks trimmed and its
// ASCII tested in the word, and, in the stand-in, widened whole into a block
// of the string cache, which holds 16 bytes of text and a terminator after
// them (a text of the wide benchmark: 41 instructions, where AsciiTextValue's
// loops took 69; 172.7 M against 186.6 M for bench/sas's sas_provider_read on
// 10,000 rows of 100 columns of sasgen --bench).
HRESULT DataSetTable::ShortAsciiTextOf(std::uint64_t word, const ado::ColumnRead& read, VARIANT* out) noexcept {
    if ((word & 0x8080808080808080ull) != 0) [[unlikely]]
        return TextThroughValue(nullptr, read, out);
    // A byte is blank or NUL exactly when only its 0x20 bit may be set.
    const std::uint64_t kept = word & ~0x2020202020202020ull;
    const std::size_t length = (WidthOf(kept) + 7) / 8;
#if defined(VELDRIN_TEXT_PIECES)
    static_assert(com::detail::kStringClassBytes >= com::detail::kStringHeader + 8 * sizeof(OLECHAR) + 4);
    BSTR text = com::detail::TakeCachedString(static_cast<UINT>(length));
    if (text == nullptr) [[unlikely]]
        return TextThroughValue(nullptr, read, out);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(text),
                     _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(word)), _mm_setzero_si128()));
    StoreTerminator(text, length);
#else
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (text == nullptr) [[unlikely]]
        return TextThroughValue(nullptr, read, out);
    detail::WidenAsciiBytes(reinterpret_cast<const char*>(&word), length, reinterpret_cast<char16_t*>(text));
#endif
    return GiveText(out, text);
}

HRESULT DataSetTable::ShortAsciiTextValue(const ado::ColumnRead& read, VARIANT* out) noexcept {
    const auto& table = static_cast<const DataSetTable&>(*read.table);
    const Cell cell = CellOf(read);
    std::uint64_t word;
    std::memcpy(&word, table.cursor_.Row() + cell.offset, sizeof word);
    // Shifted off and back, where a mask took an instruction more to make.
    return ShortAsciiTextOf(word << cell.bitsPast >> cell.bitsPast, read, out);
}

// A column of up to 8 bytes too near the row's end for ShortAsciiTextValue's
// load: the 8 bytes that end where it ends, shifted down (the last column of
// ReadStat's benchmark data set, of 1 byte: 39 instructions a text, where
// AsciiTextValue's loops took 69 on average over its texts).
HRESULT DataSetTable::EndingAsciiTextValue(const ado::ColumnRead& read, VARIANT* out) noexcept {
    const auto& table = static_cast<const DataSetTable&>(*read.table);
    const Cell cell = CellOf(read);
    std::uint64_t word;
    std::memcpy(&word, table.cursor_.Row() + cell.offset, sizeof word);
    return ShortAsciiTextOf(word >> cell.bitsPast, read, out);
}

#if defined(VELDRIN_TEXT_PIECES)
// A text of 9 to 64 bytes in 16-byte pieces (of 9 to 16 in two halves of 8),
// the last ending where the column ends, overlapping the one before it, so
// that no load leaves the column: trimmed in one mask of the pieces' kept
// bytes, ASCII-tested in one, and each piece widened whole into a block with
// room for the column's width, with no loop and no branch on the text's
// length. Instructions a text of sasgen --bench: 60 for 16 bytes, 69 for 24,
// 99 for 64, where AsciiTextValue's loops took 81 on average over these and
// the 1-byte column, and missed two branch predictions a text in callgrind's
// model; 39.3 M against 40.4 M for bench/sas's sas_provider_read on 20,000
// rows, and 0.178 s against 0.194 s on 1,000,000.
HRESULT DataSetTable::HalvedAsciiTextValue(const ado::ColumnRead& read, VARIANT* out) noexcept {
    const auto& table = static_cast<const DataSetTable&>(*read.table);
    const Cell cell = CellOf(read);
    const std::uint8_t* bytes = table.cursor_.Row() + cell.offset;
    const std::size_t last = cell.lastPiece;
    const __m128i halves = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)),
                                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + last)));
    if (_mm_movemask_epi8(halves) != 0) [[unlikely]]
        return TextThroughValue(nullptr, read, out);
    const std::uint64_t kept = KeptBytes(halves);
    const std::size_t length = WidthOf((kept & 0xFF) | (kept >> 8) << last);
    BSTR text = com::detail::TakeCachedStringOfClass(static_cast<UINT>(length), cell.blockClass);
    if (text == nullptr) [[unlikely]]
        return TextInNewBlock(read, out);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(text), _mm_unpacklo_epi8(halves, _mm_setzero_si128()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(text + last), _mm_unpackhi_epi8(halves, _mm_setzero_si128()));
    StoreTerminator(text, length);
    return GiveText(out, text);
}

// A text of 9 to 16 bytes in one load of 16 bytes, the bytes past the column
// dropped from its masks by its own bytes' bits, and widened whole (whatever
// past its text the block is given, its terminator overwrites or follows):
// 6 instructions a text fewer than in two halves.
HRESULT DataSetTable::MiddleAsciiTextValue(const ado::ColumnRead& read, VARIANT* out) noexcept {
    const auto& table = static_cast<const DataSetTable&>(*read.table);
    const Cell cell = CellOf(read);
    const __m128i piece = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.cursor_.Row() + cell.offset));
    const std::uint64_t own = cell.ownBytes;
    if ((static_cast<std::uint64_t>(_mm_movemask_epi8(piece)) & own) != 0) [[unlikely]]
        return TextThroughValue(nullptr, read, out);
    // Past the column, bytes outside ASCII may mark themselves kept too.
    const std::size_t length = WidthOf(KeptBytes(piece) & own);
    BSTR text = com::detail::TakeCachedStringOfClass(static_cast<UINT>(length), cell.blockClass);
    if (text == nullptr) [[unlikely]]
        return TextInNewBlock(read, out);
    StoreWidened(piece, text, 0);
    StoreTerminator(text, length);
    return GiveText(out, text);
}

template <std::size_t Pieces>
HRESULT DataSetTable::PiecedAsciiTextValue(const ado::ColumnRead& read, VARIANT* out) noexcept {
    static_assert(Pieces >= 2 && Pieces <= 4);  // a mask of up to 64 bytes
    const auto& table = static_cast<const DataSetTable&>(*read.table);
    const Cell cell = CellOf(read);
    const std::uint8_t* bytes = table.cursor_.Row() + cell.offset;
    const std::size_t last = cell.lastPiece;
    __m128i pieces[Pieces];
    for (std::size_t i = 0; i + 1 < Pieces; ++i)
        pieces[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
    pieces[Pieces - 1] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + last));
    __m128i any = pieces[0];
    for (std::size_t i = 1; i < Pieces; ++i) any = _mm_or_si128(any, pieces[i]);
    if (_mm_movemask_epi8(any) != 0) [[unlikely]]
        return TextThroughValue(nullptr, read, out);
    const std::uint64_t kept = KeptBytes(pieces, std::make_index_sequence<Pieces - 1>{}) | KeptBytes(pieces[Pieces - 1])
                                                                                               << last;
    // 4 pieces fill the mask to its top bit.
    const std::size_t length = Pieces < 4 ? WidthOf(kept) : static_cast<std::size_t>(std::bit_width(kept));
    BSTR text = com::detail::TakeCachedStringOfClass(static_cast<UINT>(length), cell.blockClass);
    if (text == nullptr) [[unlikely]]
        return TextInNewBlock(read, out);
    for (std::size_t i = 0; i + 1 < Pieces; ++i) StoreWidened(pieces[i], text, 16 * i);
    StoreWidened(pieces[Pieces - 1], text, last);
    StoreTerminator(text, length);
    return GiveText(out, text);
}

HRESULT DataSetTable::TextInNewBlock(const ado::ColumnRead& read, VARIANT* out) noexcept {
    if (com::detail::StockCachedString(CellOf(read).blockClass)) return read.read(read, out);
    return read.throughValue(read, out);
}
#endif

HRESULT DataSetTable::TextThroughValue(BSTR text, const ado::ColumnRead& read, VARIANT* out) noexcept {
    SysFreeString(text);
    return read.throughValue(read, out);
}

}  // namespace sas::provider
