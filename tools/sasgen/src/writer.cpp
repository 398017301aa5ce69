#include "sasgen/writer.h"
#include "bytes.h"
#include "header.h"
#include "layout.h"
#include "meta_plan.h"
#include "output_file.h"
#include "page.h"
#include "rle.h"
#include "row_encoder.h"

namespace sasgen {

using namespace layout;

struct Writer::State {
    State(const std::filesystem::path& path, std::vector<Column> cols, Options opts)
        : columns(std::move(cols)),
          options(std::move(opts)),
          encoder(columns),
          page_size(choose_page_size(options.page_size, encoder.row_length(), compressed())),
          file(path),
          page(page_size),
          row(encoder.row_length()) {}

    bool compressed() const { return options.compression == Compression::Char; }

    void write_metadata() {
        const MetaPlan plan = plan_metadata(columns, encoder, options, page_size);
        file.append(render_header(options, page_size, 0));
        for (std::size_t p = 0; p < plan.pages.size(); ++p) {
            const bool last = p + 1 == plan.pages.size();
            // Uncompressed rows share the last meta page when they fit, as on SAS's mix pages.
            const bool mix = last && !compressed() && plan.mix_page_rows > 0;
            page.reset(mix ? kPageMix : kPageMeta);
            for (const Subheader& s : plan.pages[p]) {
                const std::size_t at = page.add_subheader(s.bytes, kPointerUncompressed, s.type);
                if (p == 0 && page.subheaders() == 1) row_size_offset = kHeaderSize + at;
            }
            if (!last) flush();
        }
        row_capacity = compressed() ? 0 : plan.mix_page_rows;
        data_page_rows = plan.row_size.data_page_rows;
    }

    void flush() {
        file.append(page.bytes());
        ++pages;
    }

    void add(std::span<const Value> values) {
        if (columns.empty())
            throw WriteError("row " + std::to_string(rows + 1) + ": a data set without columns holds no rows");
        encoder.encode(values, rows + 1, row);
        if (compressed())
            add_compressed();
        else
            add_uncompressed();
        ++rows;
    }

    void add_uncompressed() {
        if (page.rows() >= row_capacity) {
            flush();
            page.reset(kPageData);
            row_capacity = data_page_rows;
        }
        page.add_row(row);
    }

    void add_compressed() {
        // A row that does not shrink is stored as it is, as SAS does.
        rle_compress(row, packed);
        const bool shrunk = packed.size() < row.size();
        const std::span<const std::uint8_t> stored = shrunk ? std::span<const std::uint8_t>(packed) : row;
        if (!page.fits_subheader(stored.size())) {
            flush();
            page.reset(kPageMeta);
        }
        page.add_subheader(stored, shrunk ? kPointerRle : kPointerUncompressed, kPointerColumn);
    }

    void finish() {
        flush();
        std::uint8_t field[8];
        ByteWriter w(field);
        w.u64(0, pages);
        file.overwrite(kHeaderPageCountField, field);
        file.overwrite(row_size_offset + kPageCountField, field);
        w.u64(0, rows);
        file.overwrite(row_size_offset + kRowCountField, field);
        w.u64(0, options.announced_deleted_rows);
        file.overwrite(row_size_offset + kDeletedRowCountField, field);
        file.commit();
    }

    std::vector<Column> columns;
    Options options;
    RowEncoder encoder;
    std::uint32_t page_size;
    OutputFile file;
    Page page;
    std::vector<std::uint8_t> row;
    std::vector<std::uint8_t> packed;
    std::uint64_t row_size_offset = 0;
    std::uint64_t row_capacity = 0;  // rows the current uncompressed page takes
    std::uint64_t data_page_rows = 0;
    std::uint64_t rows = 0;
    std::uint64_t pages = 0;
    bool finished = false;
};

Writer::Writer(const std::filesystem::path& path, std::vector<Column> columns, Options options)
    : state_(std::make_unique<State>(path, std::move(columns), std::move(options))) {
    state_->write_metadata();
}

Writer::~Writer() = default;

void Writer::add_row(std::span<const Value> row) {
    if (state_->finished) throw WriteError("row added after the data set was finished");
    state_->add(row);
}

void Writer::finish() {
    if (state_->finished) return;
    state_->finished = true;
    state_->finish();
}

std::uint64_t Writer::rows_written() const {
    return state_->rows;
}
std::uint32_t Writer::page_size() const {
    return state_->page_size;
}

}  // namespace sasgen
