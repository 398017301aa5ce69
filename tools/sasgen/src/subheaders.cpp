#include "subheaders.h"

#include "bytes.h"
#include "layout.h"

namespace sasgen {
namespace {

using namespace layout;

// Text, name and attribute subheaders share a head (signature, remaining length) and a blank tail.
std::vector<std::uint8_t> column_subheader(std::uint64_t signature, std::size_t body) {
    std::vector<std::uint8_t> out(kColumnSubheaderHead + body + kColumnSubheaderTail, 0);
    ByteWriter w(out);
    w.u64(0, signature);
    w.u16(8, static_cast<std::uint16_t>(out.size() - 20));
    return out;
}

void put_appearance(ByteWriter& w, std::size_t at, std::uint64_t signature, const Appearance& a) {
    w.u64(at, signature);
    w.u64(at + 8, a.first_page);
    w.u64(at + 16, a.first_position);
    w.u64(at + 24, a.last_page);
    w.u64(at + 32, a.last_position);
}

}  // namespace

std::vector<std::uint8_t> column_text_subheader(std::span<const std::uint8_t> block) {
    // The remaining length covers the block's 12-byte head and its texts, not the blank tail.
    std::vector<std::uint8_t> out(8 + kTextBlockStart + block.size() + kColumnSubheaderTail, 0);
    ByteWriter w(out);
    w.u64(0, kSignatureColumnText);
    w.u16(8, static_cast<std::uint16_t>(out.size() - 20));
    std::copy(block.begin(), block.end(), out.begin() + 8 + kTextBlockStart);
    return out;
}

std::vector<std::uint8_t> column_name_subheader(std::span<const TextRef> names) {
    auto out = column_subheader(kSignatureColumnName, names.size() * kNamePointerSize);
    ByteWriter w(out);
    for (std::size_t i = 0; i < names.size(); ++i) {
        w.text_ref(kColumnSubheaderHead + i * kNamePointerSize, names[i].index, names[i].offset, names[i].length);
    }
    return out;
}

std::vector<std::uint8_t> column_attributes_subheader(std::span<const AttributeEntry> columns) {
    auto out = column_subheader(kSignatureColumnAttributes, columns.size() * kAttributeVectorSize);
    ByteWriter w(out);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::size_t at = kColumnSubheaderHead + i * kAttributeVectorSize;
        w.u64(at, columns[i].offset);
        w.u32(at + 8, columns[i].width);
        w.u16(at + 12, columns[i].long_name ? 2048 : 1024);
        w.u8(at + 14, columns[i].number ? kColumnTypeNumber : kColumnTypeText);
    }
    return out;
}

std::vector<std::uint8_t> format_subheader(const FormatEntry& e) {
    std::vector<std::uint8_t> out(kFormatLength, 0);
    ByteWriter w(out);
    w.u64(0, kSignatureFormat);
    w.u16(24, e.width);
    w.u16(26, e.decimals);
    w.text_ref(46, e.format.index, e.format.offset, e.format.length);
    w.text_ref(52, e.label.index, e.label.offset, e.label.length);
    return out;
}

std::vector<std::uint8_t> column_size_subheader(std::uint64_t column_count) {
    std::vector<std::uint8_t> out(kColumnSizeLength, 0);
    ByteWriter w(out);
    w.u64(0, kSignatureColumnSize);
    w.u64(8, column_count);
    return out;
}

std::vector<std::uint8_t> counts_subheader(const CountsFields& f) {
    std::vector<std::uint8_t> out(kCountsLength, 0);
    ByteWriter w(out);
    w.u64(0, kSignatureCounts);
    w.u64(8, f.longest_column_subheader);
    w.u64(16, 4);
    w.u16(24, 7);
    put_appearance(w, 120, kSignatureColumnAttributes, f.attributes);
    put_appearance(w, 160, kSignatureColumnText, f.text);
    put_appearance(w, 200, kSignatureColumnName, f.names);
    put_appearance(w, 240, kSignatureColumnList, {});
    // Three kinds SAS counts but that no data set of ours holds.
    put_appearance(w, 280, 0xFFFFFFFFFFFFFFFBull, {});
    put_appearance(w, 320, 0xFFFFFFFFFFFFFFFAull, {});
    put_appearance(w, 360, 0xFFFFFFFFFFFFFFF9ull, {});
    return out;
}

std::vector<std::uint8_t> row_size_subheader(const RowSizeFields& f) {
    std::vector<std::uint8_t> out(kRowSizeLength, 0);
    ByteWriter w(out);
    w.u64(0, kSignatureRowSize);
    w.u64(40, f.row_length);
    w.u64(kRowCountField, f.row_count);
    // SAS repeats the column count here (split over 72 and 80; the second part is 0 in every file seen).
    w.u64(72, f.column_count);
    w.u64(104, f.page_size);
    w.u64(120, f.mix_page_rows);
    for (std::size_t i = 128; i < 144; ++i) w.u8(i, 0xFF);
    w.u64(512, 1);
    w.u64(520, 2);
    w.u64(528, f.meta_pages);
    w.u16(536, static_cast<std::uint16_t>(f.subheaders_on_last_meta_page));
    w.u64(544, f.meta_pages);
    w.u16(552, static_cast<std::uint16_t>(f.subheaders_on_last_meta_page + 2));
    w.u64(kPageCountField, f.page_count);
    w.u64(576, 1);
    w.u16(584, 8);
    w.u16(674, 8);
    w.u16(676, 4);
    const CreatorRefs& c = f.creator;
    w.text_ref(684, c.second_blank.index, c.second_blank.offset, c.second_blank.length);
    w.text_ref(690, c.compression.index, c.compression.offset, c.compression.length);
    w.text_ref(696, c.first_blank.index, c.first_blank.offset, c.first_blank.length);
    w.text_ref(702, c.step.index, c.step.offset, c.step.length);
    w.u16(744, 4);
    w.u16(746, 1);
    w.u16(748, f.text_subheaders);
    w.u16(750, f.longest_name);
    w.u16(752, f.longest_label);
    w.u16(766, static_cast<std::uint16_t>(f.data_page_rows));
    return out;
}

}  // namespace sasgen
