// One data set as an ADO table: numbers as VT_R8 or VT_NULL, texts as BSTRs.
#pragma once

#include <cstdint>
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
    HRESULT ReadValue(std::size_t column, VARIANT* out, ValueFallback fallback) noexcept override;

  private:
    // What a value read needs of its column, in one place, in 8 bytes: a
    // column's record is found by one scaled index.
    struct Cell {
        enum class Kind : std::uint8_t {
            PlainNumber,  // 8 bytes in this machine's order
            Number,       // any other: through the cursor
            AsciiText,    // a text of an encoding in which ASCII stands for itself, up to 65535 bytes
            Text,         // any other: through Value
        };
        std::uint32_t offset;  // within a row
        std::uint16_t length;  // bytes in a row, for an AsciiText
        Kind kind;
    };
    static_assert(sizeof(Cell) == 8);
    // The current row's ASCII text of a character column, as a new BSTR into
    // out, or fallback's answer. Out of line, so that a number's road saves
    // and restores no registers.
    [[gnu::noinline]] HRESULT TextValue(const Cell& cell, std::size_t column, VARIANT* out,
                                        ValueFallback fallback) noexcept;
    // Frees text (when there is one) and gives fallback's answer.
    [[gnu::noinline]] HRESULT TextValueThroughValue(BSTR text, std::size_t column, VARIANT* out,
                                                    ValueFallback fallback) noexcept;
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
