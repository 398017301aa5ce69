#include "sasgen/hostile.h"

#include <algorithm>
#include <array>
#include <string>

#include "header.h"
#include "layout.h"
#include "page.h"
#include "rle.h"
#include "sasgen/writer.h"
#include "subheaders.h"

namespace sasgen {
namespace {

using namespace layout;

constexpr std::uint64_t kTenMillion = 10'000'000;
constexpr std::uint64_t kAbsurdRows = 400'000'000;
constexpr std::uint8_t kLatin1SmallEWithAcute = 0xE9;

constexpr std::array<std::string_view, 8> kNames{
    "repeated-column-text",
    "repeated-column-names",
    "repeated-column-attributes",
    "ten-million-columns",
    "overlapping-subheaders",
    "shared-column-text",
    "wide-text",
    "absurd-row-count",
};

// Texts begin 12 bytes into a column text subheader's body.
TextRef text_at(std::size_t offset, std::size_t length) {
    return {0, static_cast<std::uint16_t>(kTextBlockStart + offset), static_cast<std::uint16_t>(length)};
}

const TextRef kNameX = text_at(0, 1);
const AttributeEntry kNumberX{0, 8, true, false};

std::vector<std::uint8_t> text_block(std::string_view start, std::size_t size, char fill = ' ') {
    std::vector<std::uint8_t> block(std::max(size, start.size()), static_cast<std::uint8_t>(fill));
    std::copy(start.begin(), start.end(), block.begin());
    return block;
}

struct Table {
    std::uint64_t row_length = 8;
    std::uint64_t rows = 0;
    std::uint64_t columns = 1;
    std::uint64_t mix_page_rows = 0;
};

// Pages built one after the other, behind the header.
class HostileFile {
  public:
    HostileFile(std::uint32_t page_size, std::uint32_t pages) : page_size_(page_size), pages_(pages), page_(page_size) {
        page_.reset(kPageMeta);
    }

    std::uint32_t page_size() const { return page_size_; }
    // The largest column subheader that leaves half a page for pointers.
    std::size_t big() const { return std::min<std::size_t>(page_size_ / 2, kMaxColumnSubheader); }
    Page& page() { return page_; }

    struct Placed {
        std::size_t offset, length;
        std::uint8_t type;
    };
    Placed add(const std::vector<std::uint8_t>& bytes, std::uint8_t type = kPointerColumn,
               std::uint8_t compression = kPointerUncompressed) {
        return {page_.add_subheader(bytes, compression, type), bytes.size(), type};
    }
    void add_table_facts(const Table& t) {
        RowSizeFields f;
        f.row_length = t.row_length;
        f.row_count = t.rows;
        f.page_size = page_size_;
        f.page_count = pages_;
        f.mix_page_rows = t.mix_page_rows;
        f.column_count = t.columns;
        f.meta_pages = pages_;
        add(row_size_subheader(f), kPointerPlain);
        add(column_size_subheader(t.columns), kPointerPlain);
    }
    // Fills the rest of the pointer area with pointers at the given subheaders, in turn.
    void repeat(std::initializer_list<Placed> targets) {
        for (;;) {
            for (const Placed& p : targets) {
                if (!page_.fits_subheader(0)) return;
                page_.add_pointer(p.offset, p.length, kPointerUncompressed, p.type);
            }
        }
    }
    void next_page(std::uint16_t type = kPageMeta) {
        flush();
        page_.reset(type);
    }
    std::vector<std::uint8_t> finish(const Options& options = {}) {
        flush();
        std::vector<std::uint8_t> out = render_header(options, page_size_, pages_);
        out.insert(out.end(), body_.begin(), body_.end());
        return out;
    }

  private:
    void flush() {
        const auto bytes = page_.bytes();
        body_.insert(body_.end(), bytes.begin(), bytes.end());
    }

    std::uint32_t page_size_;
    std::uint32_t pages_;
    Page page_;
    std::vector<std::uint8_t> body_;
};

std::vector<std::uint8_t> repeated_column_subheader(Hostile kind, const HostileOptions& o) {
    HostileFile f(o.page_size, o.pages);
    const std::size_t body = f.big() - kColumnSubheaderHead - kColumnSubheaderTail;
    for (std::uint32_t p = 0; p < o.pages; ++p) {
        if (p == 0) {
            f.add_table_facts({});
            if (kind != Hostile::RepeatedColumnText) f.add(column_text_subheader(text_block("X", 8)));
            if (kind != Hostile::RepeatedColumnNames) f.add(column_name_subheader(std::vector<TextRef>{kNameX}));
            if (kind != Hostile::RepeatedColumnAttributes)
                f.add(column_attributes_subheader(std::vector<AttributeEntry>{kNumberX}));
        } else {
            f.next_page();
        }
        const HostileFile::Placed target =
            kind == Hostile::RepeatedColumnText ? f.add(column_text_subheader(text_block("X", body)))
            : kind == Hostile::RepeatedColumnNames
                ? f.add(column_name_subheader(std::vector<TextRef>(body / kNamePointerSize, kNameX)))
                : f.add(
                      column_attributes_subheader(std::vector<AttributeEntry>(body / kAttributeVectorSize, kNumberX)));
        f.repeat({target});
    }
    return f.finish();
}

std::vector<std::uint8_t> ten_million_columns(const HostileOptions& o) {
    HostileFile f(o.page_size, o.pages);
    const std::size_t body = f.big() / 2 - kColumnSubheaderHead - kColumnSubheaderTail;
    // Half as many attribute vectors fit as names: point at them twice as often.
    for (std::uint32_t p = 0; p < o.pages; ++p) {
        if (p > 0) f.next_page();
        if (p == 0) f.add_table_facts({.columns = kTenMillion});
        f.add(column_text_subheader(text_block("X", 8)));
        const auto names = f.add(column_name_subheader(std::vector<TextRef>(body / kNamePointerSize, kNameX)));
        const auto attributes =
            f.add(column_attributes_subheader(std::vector<AttributeEntry>(body / kAttributeVectorSize, kNumberX)));
        f.repeat({names, attributes, attributes});
    }
    return f.finish();
}

std::vector<std::uint8_t> overlapping_subheaders(const HostileOptions& o) {
    HostileFile f(o.page_size, 1);
    f.add_table_facts({});
    const auto text = f.add(column_text_subheader(text_block("X", 64)));
    f.add(column_name_subheader(std::vector<TextRef>{kNameX}));
    f.add(column_attributes_subheader(std::vector<AttributeEntry>{kNumberX}));
    f.page().add_pointer(text.offset + 8, text.length, kPointerUncompressed, kPointerColumn);
    return f.finish();
}

std::vector<std::uint8_t> shared_column_text(const HostileOptions& o) {
    HostileFile f(o.page_size, o.pages);
    const std::size_t name_length = f.big() / 2;
    // Each page names and lays out as many columns as its room allows, all named by the one text.
    const std::size_t room = o.page_size - kPageHeaderSize - 5 * kPointerSize - kRowSizeLength - kColumnSizeLength -
                             (8 + kTextBlockStart + name_length + kColumnSubheaderTail) -
                             2 * (kColumnSubheaderHead + kColumnSubheaderTail);
    const std::size_t per_page = room / (kNamePointerSize + kAttributeVectorSize);
    f.add_table_facts({.columns = per_page * o.pages});
    f.add(column_text_subheader(text_block("", name_length, 'X')));
    for (std::uint32_t p = 0; p < o.pages; ++p) {
        if (p > 0) f.next_page();
        f.add(column_name_subheader(std::vector<TextRef>(per_page, text_at(0, name_length))));
        f.add(column_attributes_subheader(std::vector<AttributeEntry>(per_page, kNumberX)));
    }
    return f.finish();
}

std::vector<std::uint8_t> wide_text(const HostileOptions& o) {
    std::vector<std::uint8_t> packed;
    rle_compress(std::vector<std::uint8_t>(o.width, kLatin1SmallEWithAcute), packed);
    const std::size_t need = kPageHeaderSize + kPointerSize + packed.size();
    const auto page_size = static_cast<std::uint32_t>(std::max<std::size_t>(o.page_size, (need + 1023) / 1024 * 1024));
    HostileFile f(page_size, 2);
    f.add_table_facts({.row_length = o.width, .rows = 1});
    f.add(column_text_subheader(text_block("SASYZCRLTEXT", 16)));
    f.add(column_name_subheader(std::vector<TextRef>{text_at(8, 4)}));
    f.add(column_attributes_subheader(std::vector<AttributeEntry>{{0, o.width, false, false}}));
    f.next_page();
    f.add(packed, kPointerColumn, kPointerRle);
    Options latin1;
    latin1.encoding = encoding_code("wlatin1").value_or(0);
    return f.finish(latin1);
}

std::vector<std::uint8_t> absurd_row_count(const HostileOptions& o) {
    HostileFile f(o.page_size, 1);
    f.page().reset(kPageMix);
    f.add_table_facts({.rows = kAbsurdRows, .mix_page_rows = 1});
    f.add(column_text_subheader(text_block("X", 8)));
    f.add(column_name_subheader(std::vector<TextRef>{kNameX}));
    f.add(column_attributes_subheader(std::vector<AttributeEntry>{kNumberX}));
    const std::array<std::uint8_t, 8> one{0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    f.page().add_row(one);
    return f.finish();
}

}  // namespace

std::vector<std::uint8_t> hostile_data_set(Hostile kind, const HostileOptions& options) {
    if (options.pages == 0) throw WriteError("a hostile data set needs at least one page");
    switch (kind) {
        case Hostile::RepeatedColumnText:
        case Hostile::RepeatedColumnNames:
        case Hostile::RepeatedColumnAttributes: return repeated_column_subheader(kind, options);
        case Hostile::TenMillionColumns: return ten_million_columns(options);
        case Hostile::OverlappingSubheaders: return overlapping_subheaders(options);
        case Hostile::SharedColumnText: return shared_column_text(options);
        case Hostile::WideText: return wide_text(options);
        case Hostile::AbsurdRowCount: return absurd_row_count(options);
    }
    throw WriteError("unknown kind of hostile data set");
}

std::optional<Hostile> hostile_kind(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<Hostile>(i);
    }
    return std::nullopt;
}

std::string_view hostile_name(Hostile kind) {
    return kNames[static_cast<std::size_t>(kind)];
}

}  // namespace sasgen
