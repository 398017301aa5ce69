#include "page.h"

#include <algorithm>
#include <stdexcept>

#include "bytes.h"
#include "layout.h"

namespace sasgen {

using namespace layout;

Page::Page(std::uint32_t size) : bytes_(size, 0), subheader_start_(size) {}

void Page::reset(std::uint16_t type) {
    std::fill(bytes_.begin(), bytes_.end(), 0);
    type_ = type;
    pointers_ = 0;
    rows_ = 0;
    subheader_start_ = bytes_.size();
}

bool Page::fits_subheader(std::size_t length) const {
    return rows_ == 0 && pointers_ < 0xFFFF &&
           kPageHeaderSize + kPointerSize * (pointers_ + 1) + length <= subheader_start_;
}

std::size_t Page::add_subheader(std::span<const std::uint8_t> bytes, std::uint8_t compression, std::uint8_t type) {
    if (!fits_subheader(bytes.size())) throw std::logic_error("sasgen: subheader placed on a full page");
    subheader_start_ -= bytes.size();
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(subheader_start_));
    add_pointer(subheader_start_, bytes.size(), compression, type);
    return subheader_start_;
}

void Page::add_pointer(std::size_t offset, std::size_t length, std::uint8_t compression, std::uint8_t type) {
    if (!fits_subheader(0)) throw std::logic_error("sasgen: pointer placed on a full page");
    ByteWriter w(bytes_);
    const std::size_t at = kPageHeaderSize + kPointerSize * pointers_;
    w.u64(at, offset);
    w.u64(at + 8, length);
    w.u8(at + 16, compression);
    w.u8(at + 17, type);
    ++pointers_;
}

void Page::add_row(std::span<const std::uint8_t> row) {
    const std::size_t at = kPageHeaderSize + kPointerSize * pointers_ + rows_ * row.size();
    if (at + row.size() > subheader_start_) throw std::logic_error("sasgen: row placed on a full page");
    std::copy(row.begin(), row.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
    ++rows_;
}

std::span<const std::uint8_t> Page::bytes() {
    ByteWriter w(bytes_);
    w.u16(32, type_);
    w.u16(34, static_cast<std::uint16_t>(pointers_ + rows_));
    w.u16(36, static_cast<std::uint16_t>(pointers_));
    return bytes_;
}

}  // namespace sasgen
