#include "meta_plan.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "layout.h"

namespace sasgen {
namespace {

using namespace layout;

constexpr std::uint32_t kSmallestPage = 4096;
constexpr std::size_t kMostBlocksPerPage = 0xFFFF;

std::size_t round_up(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

// "DOLLAR10.2" is stored as the name "DOLLAR" with width 10 and 2 decimals.
FormatEntry split_format(std::string_view format) {
    FormatEntry e;
    std::size_t end = format.size();
    if (const auto dot = format.rfind('.');
        dot != std::string_view::npos && format.find_first_not_of("0123456789", dot + 1) == std::string_view::npos) {
        std::from_chars(format.data() + dot + 1, format.data() + format.size(), e.decimals);
        end = dot;
    }
    std::size_t digits = end;
    while (digits > 0 && format[digits - 1] >= '0' && format[digits - 1] <= '9') --digits;
    std::from_chars(format.data() + digits, format.data() + end, e.width);
    e.format.length = static_cast<std::uint16_t>(digits);  // the name part, placed by the caller
    return e;
}

template <typename T>
std::vector<std::vector<T>> chunks(const std::vector<T>& items, std::size_t per_chunk) {
    std::vector<std::vector<T>> out;
    for (std::size_t i = 0; i < items.size(); i += per_chunk) {
        out.emplace_back(items.begin() + static_cast<std::ptrdiff_t>(i),
                         items.begin() + static_cast<std::ptrdiff_t>(std::min(items.size(), i + per_chunk)));
    }
    return out;
}

struct Placed {
    std::size_t page = 0;      // from 0
    std::size_t position = 0;  // from 0
};

Appearance appearance(const std::vector<Placed>& placed, std::size_t first, std::size_t count) {
    if (count == 0) return {};
    const Placed& a = placed[first];
    const Placed& b = placed[first + count - 1];
    return {a.page + 1, a.position + 1, b.page + 1, b.position + 1};
}

}  // namespace

std::uint32_t choose_page_size(std::uint32_t wanted, std::size_t row_length, bool compressed) {
    std::size_t need = std::max<std::size_t>(wanted, kSmallestPage);
    need = std::max(need, kPageHeaderSize + kPointerSize + kRowSizeLength);
    // An uncompressed row sits on a data page; a compressed one may be stored raw as a subheader.
    need = std::max(need, kPageHeaderSize + (compressed ? kPointerSize : 0) + row_length);
    need = round_up(need, 1024);
    if (need > 0x7FFFFFFF)
        throw WriteError("a row of " + std::to_string(row_length) + " bytes needs a page larger than 2 GiB");
    return static_cast<std::uint32_t>(need);
}

MetaPlan plan_metadata(std::span<const Column> columns, const RowEncoder& rows, const Options& options,
                       std::uint32_t page_size) {
    const bool compressed = options.compression == Compression::Char;
    const std::size_t largest = std::min(kMaxColumnSubheader, page_size - kPageHeaderSize - kPointerSize);
    TextPool texts(largest - 8 - kTextBlockStart - kColumnSubheaderTail, compressed);

    std::vector<TextRef> names;
    std::vector<AttributeEntry> attributes;
    std::vector<FormatEntry> formats;
    std::uint16_t longest_name = 0, longest_label = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        const std::string what = "column " + std::to_string(i + 1) + " ('" + c.name + "')";
        if (c.name.size() > 0xFFFF || c.label.size() > 0xFFFF || c.format.size() > 0xFFFF) {
            throw WriteError(what + ": name, label or format longer than 65535 bytes");
        }
        names.push_back(texts.add(c.name, what + " name"));
        FormatEntry f = split_format(c.format);
        f.format = texts.add(std::string_view(c.format).substr(0, f.format.length), what + " format");
        f.label = texts.add(c.label, what + " label");
        formats.push_back(f);
        attributes.push_back({rows.offset(i), c.width, c.type == ColumnType::Number, c.name.size() > 8});
        longest_name = std::max(longest_name, static_cast<std::uint16_t>(c.name.size()));
        longest_label = std::max(longest_label, static_cast<std::uint16_t>(c.label.size()));
    }

    // Pointer order as SAS writes it: table facts, then texts, names, attributes, formats and labels.
    const std::uint8_t column_type = kPointerColumn;
    const std::uint8_t plain_type = compressed ? kPointerColumn : kPointerPlain;
    std::vector<Subheader> all;
    all.push_back({std::vector<std::uint8_t>(kRowSizeLength), plain_type});
    all.push_back({column_size_subheader(columns.size()), plain_type});
    all.push_back({std::vector<std::uint8_t>(kCountsLength), plain_type});
    const std::size_t first_text = all.size();
    for (const auto& block : texts.blocks()) all.push_back({column_text_subheader(block), column_type});
    const std::size_t first_name = all.size();
    const std::size_t per_list = (largest - kColumnSubheaderHead - kColumnSubheaderTail);
    for (const auto& part : chunks(names, per_list / kNamePointerSize)) {
        all.push_back({column_name_subheader(part), column_type});
    }
    const std::size_t first_attribute = all.size();
    for (const auto& part : chunks(attributes, per_list / kAttributeVectorSize)) {
        all.push_back({column_attributes_subheader(part), column_type});
    }
    const std::size_t first_format = all.size();
    for (const FormatEntry& f : formats) all.push_back({format_subheader(f), plain_type});

    std::uint64_t longest_column_subheader = 0;
    for (std::size_t i = first_text; i < first_format; ++i) {
        longest_column_subheader = std::max<std::uint64_t>(longest_column_subheader, all[i].bytes.size() - 20);
    }

    // Pointers grow down from the page head, subheaders up from the page end.
    MetaPlan plan;
    std::vector<Placed> placed;
    std::vector<std::size_t> used(1, 0);
    plan.pages.emplace_back();
    for (Subheader& s : all) {
        auto& page = plan.pages.back();
        const std::size_t after = kPageHeaderSize + kPointerSize * (page.size() + 1) + used.back() + s.bytes.size();
        if (after > page_size || page.size() == kMostBlocksPerPage) {
            plan.pages.emplace_back();
            used.push_back(0);
        }
        placed.push_back({plan.pages.size() - 1, plan.pages.back().size()});
        used.back() += s.bytes.size();
        plan.pages.back().push_back(std::move(s));
    }

    const std::size_t last_count = plan.pages.back().size();
    const std::size_t free = page_size - kPageHeaderSize - kPointerSize * last_count - used.back();
    const std::size_t row_length = rows.row_length();
    if (row_length > 0) {
        plan.mix_page_rows = std::min(free / row_length, kMostBlocksPerPage - last_count);
    }

    CountsFields counts;
    counts.longest_column_subheader = longest_column_subheader;
    counts.text = appearance(placed, first_text, first_name - first_text);
    counts.names = appearance(placed, first_name, first_attribute - first_name);
    counts.attributes = appearance(placed, first_attribute, first_format - first_attribute);

    RowSizeFields& r = plan.row_size;
    r.row_length = row_length;
    r.page_size = page_size;
    r.mix_page_rows = plan.mix_page_rows;
    if (!compressed && row_length > 0) {
        r.data_page_rows = std::min((page_size - kPageHeaderSize) / row_length, kMostBlocksPerPage);
    }
    r.column_count = columns.size();
    r.meta_pages = plan.pages.size();
    r.subheaders_on_last_meta_page = last_count;
    r.text_subheaders = static_cast<std::uint16_t>(texts.blocks().size());
    r.longest_name = longest_name;
    r.longest_label = longest_label;
    r.creator = texts.creator();

    plan.pages[placed[2].page][placed[2].position].bytes = counts_subheader(counts);
    plan.pages[0][0].bytes = row_size_subheader(r);
    return plan;
}

}  // namespace sasgen
