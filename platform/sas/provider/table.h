// One data set as an ADO table: numbers as VT_R8 or VT_NULL, texts as BSTRs.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ado_provider.h"
#include "sas/cursor.h"
#include "sas/dataset.h"
#include "sas/text_decoder.h"

namespace sas::provider {

class DataSetTable final : public ado::Table {
  public:
    // Throws ado::ProviderError when the file is not a readable data set.
    DataSetTable(const std::string& hostPath, const std::string& displayName);

    std::size_t ColumnCount() const override { return columns_.size(); }
    const ado::ColumnInfo& Column(std::size_t index) const override { return columns_[index]; }
    std::int64_t RecordCount() const override;
    bool Next() override;
    void Value(std::size_t column, VARIANT* out) override;
    void PlanRead(ado::ColumnRead& read) override;

  private:
    // What a value read needs of its column, in one place, in 8 bytes: a
    // column's record is found by one scaled index.
    struct Cell {
        enum class Kind : std::uint8_t {
            PlainNumber,     // 8 bytes in this machine's order
            Number,          // any other: through the cursor
            AsciiText,       // a text of an encoding in which ASCII stands for itself, up to 65535 bytes
            ShortAsciiText,  // an AsciiText of 1 to 8 bytes, with 8 bytes of the row from its place
            // An AsciiText of 1 to 8 bytes with 8 bytes of the row up to its
            // end: its offset is that load's place.
            EndingAsciiText,
            LongAsciiText,  // an AsciiText of 9 to 64 bytes, read in pieces
            // An AsciiText of 9 to 16 bytes with 16 bytes of the row from its
            // place.
            MiddleAsciiText,
            Text,  // any other: through Value
        };
        std::uint32_t offset;  // within a row
        union {
            std::uint16_t length;  // bytes in a row, for the ASCII texts
            // A LongAsciiText's in its read's place (PlanRead), for its
            // length: where its last piece starts, the one sum of the length
            // its road needs, so that it is loaded as it is used (an
            // instruction a text).
            std::uint16_t lastPiece;
            // A MiddleAsciiText's in its read's place, for its length: a bit
            // for each byte of its 16-byte load that is its own.
            std::uint16_t ownBytes;
        };
        Kind kind;
        union {
            // A ShortAsciiText's and an EndingAsciiText's: the bits of its
            // 8-byte load that are not its own, kept here so that its road
            // shifts them off with no sums first.
            std::uint8_t bitsPast;
            // A LongAsciiText's and a MiddleAsciiText's: the string cache's
            // class of a block with room for all it writes, found once here,
            // not on every text.
            std::uint8_t blockClass;
        };
    };
    static_assert(sizeof(Cell) == 8);
    // Copied field by field, not bit_cast nor copied whole: then each field is
    // one load of its own, where GCC loaded the whole record and took it apart
    // (2 instructions a short text).
    static Cell CellOf(const ado::ColumnRead& read) {
        const char* place = reinterpret_cast<const char*>(&read.place);
        Cell cell;
        std::memcpy(&cell.offset, place + offsetof(Cell, offset), sizeof cell.offset);
        std::memcpy(&cell.length, place + offsetof(Cell, length), sizeof cell.length);
        std::memcpy(&cell.kind, place + offsetof(Cell, kind), sizeof cell.kind);
        std::memcpy(&cell.bitsPast, place + offsetof(Cell, bitsPast), sizeof cell.bitsPast);
        return cell;
    }
    // Field.Value's roads (PlanRead), the column's cell in read.place: a
    // number of 8 bytes in this machine's order, and an ASCII text, as a new
    // BSTR into out; every other value goes to read.throughValue.
    static HRESULT PlainNumberValue(const ado::ColumnRead& read, VARIANT* out) noexcept;
    static HRESULT AsciiTextValue(const ado::ColumnRead& read, VARIANT* out) noexcept;
    static HRESULT ShortAsciiTextValue(const ado::ColumnRead& read, VARIANT* out) noexcept;
    static HRESULT EndingAsciiTextValue(const ado::ColumnRead& read, VARIANT* out) noexcept;
    // The short roads' rest, from a word holding the text's own bytes at its
    // low end and zeros above them.
    [[gnu::always_inline]] static inline HRESULT ShortAsciiTextOf(std::uint64_t word, const ado::ColumnRead& read,
                                                                  VARIANT* out) noexcept;
    // A LongAsciiText of 9 to 16 bytes in two 8-byte halves, and one of up to
    // 16 * Pieces bytes in 16-byte pieces.
    static HRESULT HalvedAsciiTextValue(const ado::ColumnRead& read, VARIANT* out) noexcept;
    // A MiddleAsciiText in one load.
    static HRESULT MiddleAsciiTextValue(const ado::ColumnRead& read, VARIANT* out) noexcept;
    template <std::size_t Pieces>
    static HRESULT PiecedAsciiTextValue(const ado::ColumnRead& read, VARIANT* out) noexcept;
    // A Long or MiddleAsciiText's road found no block of its class waiting (the
    // column's first text): it is taken again once the cache holds one.
    [[gnu::noinline]] static HRESULT TextInNewBlock(const ado::ColumnRead& read, VARIANT* out) noexcept;
    // Frees text (when there is one) and gives read.throughValue's answer.
    [[gnu::noinline]] static HRESULT TextThroughValue(BSTR text, const ado::ColumnRead& read, VARIANT* out) noexcept;
    // The current row's text of a character column, as a new BSTR.
    BSTR Text(std::size_t column);
    // A text outside ASCII, through the data set's encoding.
    BSTR Converted(std::string_view bytes);

    DataSet dataSet_;
    Cursor cursor_;
    TextDecoder decoder_;
    std::vector<ado::ColumnInfo> columns_;
    std::vector<Cell> cells_;
    std::u16string text_;
};

}  // namespace sas::provider
