// Walks a data set's rows in file order, skipping deleted ones. The pages are
// read and their rows decompressed a few pages ahead, on a second thread when
// there is more than one page; values are decoded in place.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "sas/dataset.h"

namespace sas {

namespace detail {
class PageWalk;
}

class Cursor {
  public:
    explicit Cursor(const DataSet& dataSet);
    ~Cursor();
    Cursor(Cursor&&) noexcept;
    Cursor& operator=(Cursor&&) noexcept;

    // Moves onto the next row: the first call onto the first row. False after
    // the last, and at once for a data set without columns, which holds no
    // values. Throws FormatError when the file is damaged, also when the pages
    // mark another number of rows deleted than announced (found on the way to
    // the last row, before it is delivered).
    // Once per row, inline: a row of the run the walk began (decoded rows, or
    // a row area without deleted flags), not the last one to deliver, is the
    // one after the row before, counted off (the provider's whole Next: 9
    // instructions a row, where a look at the walk took 33 and a call; 173.0 M
    // against 175.3 M for bench/sas's sas_provider_read on 100,000 rows of
    // ReadStat's benchmark data set).
    bool Next() {
        if (quickRows_ != 0) [[likely]] {
            --quickRows_;
            row_ += rowLength_;
            return true;
        }
        return NextSlowly();
    }

    // The current row's value of a numeric column; false when it is missing.
    // Inline, as Text is: they run once per value read, and the usual number
    // (8 bytes in this machine's order) is one load and one compare.
    bool Number(std::size_t column, double& out) const {
        const Field& field = fields_[column];
        std::uint64_t bits;
        if (field.length == 8 && nativeOrder_) [[likely]]
            std::memcpy(&bits, row_ + field.offset, sizeof bits);
        else
            bits = WidenedBits(field);
        const double value = std::bit_cast<double>(bits);
        if (value != value) return false;  // every SAS missing value is a NaN
        out = value;
        return true;
    }
    // The current row's text of a character column, raw bytes in the file's
    // encoding, trailing blanks and NULs removed.
    std::string_view Text(std::size_t column) const {
        const Field& field = fields_[column];
        const char* text = reinterpret_cast<const char*>(row_ + field.offset);
        return {text, TrimmedLength(text, field.length)};
    }

    // The current row, rowLength bytes; for readers that keep the columns'
    // places themselves. Valid until the next call of Next.
    const std::uint8_t* Row() const { return row_; }
    // Whether a number of a column is 8 bytes in this machine's order, so one
    // load of the row gives its bits.
    bool PlainNumber(std::size_t column) const { return fields_[column].length == 8 && nativeOrder_; }

    // length less the blanks and NULs that pad text's end, eight bytes at a
    // time. A byte is blank or NUL exactly when only its 0x20 bit may be set;
    // in the last word that holds another, its highest such bit marks the
    // text's last byte (a text of the wide benchmark: 17 instructions, where
    // byte by byte took 36; sixteen bytes at a time in SSE2 saved 0.3 M of
    // 472 M for the benchmark's 200,000 rows, and was left out).
    static std::size_t TrimmedLength(const char* text, std::size_t length) {
        while (length >= 8) {
            std::uint64_t word;
            std::memcpy(&word, text + length - 8, 8);
            const std::uint64_t kept = word & ~0x2020202020202020ull;
            if (kept != 0) {
                if constexpr (std::endian::native == std::endian::little)
                    return length - 8 + static_cast<std::size_t>(63 - std::countl_zero(kept)) / 8 + 1;
                break;
            }
            length -= 8;
        }
        while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\0')) --length;
        return length;
    }

  private:
    // Every other row: a page to load, a subheader to look at, deleted flags,
    // the last row, the end.
    bool NextSlowly();
    void RequireAnnouncedDeletions();
    [[noreturn]] void FailDeletions() const;

    struct Field {
        std::uint32_t offset;
        std::uint32_t length;
    };
    // A number of 3 to 8 bytes in the file's order, widened to the bits of a double.
    std::uint64_t WidenedBits(const Field& field) const;

    std::shared_ptr<const detail::DataSetState> state_;
    std::unique_ptr<detail::PageWalk> walk_;
    std::vector<Field> fields_;
    const std::uint8_t* row_ = nullptr;
    std::uint64_t quickRows_ = 0;  // rows after row_ that Next hands out with no look
    std::size_t rowLength_ = 0;
    bool little_ = true;
    bool nativeOrder_ = true;  // the file's byte order is this machine's
    std::uint64_t delivered_ = 0;
    std::uint64_t physical_ = 0;
    std::uint64_t deletedFound_ = 0;
    bool checkedDeletions_ = false;
    std::vector<std::uint8_t> lastRow_;
};

}  // namespace sas
