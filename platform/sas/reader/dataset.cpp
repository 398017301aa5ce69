#include "sas/dataset.h"

#include <algorithm>
#include <vector>

#include "dataset_state.h"
#include "disjoint_subheaders.h"
#include "page.h"

namespace sas {
namespace {

using detail::DataSetState;

// Every row takes room on a page: its bytes in a row area, or a pointer and at
// least one byte as a subheader. A count beyond that room is not a real one.
void RequireRoomForRows(const DataSetState& state) {
    const detail::Metadata& m = state.metadata;
    if (m.columns.empty()) return;  // rows without columns hold nothing to read
    const detail::Header& h = state.header;
    const std::uint64_t footprint = std::min<std::uint64_t>(m.rowLength, h.PointerSize() + 1);
    const std::uint64_t room = state.pageCount * (h.pageSize - h.PageHeaderSize());
    if (m.totalRows <= room / footprint) return;
    throw FormatError(state.displayName + ": the file announces " + std::to_string(m.totalRows) + " rows, more than " +
                      std::to_string(state.pageCount) + (state.pageCount == 1 ? " page" : " pages") + " of " +
                      std::to_string(h.pageSize) + " bytes can hold");
}

// Reads metadata from the first pages, up to the page where rows begin.
void ReadMetadata(DataSetState& state) {
    detail::MetadataBuilder builder(state.header, state.displayName, state.encoding);
    std::vector<std::uint8_t> buffer(state.header.pageSize);
    std::vector<detail::SubheaderPointer> pointers;
    std::vector<detail::SubheaderSpan> spans;
    detail::PointerPlace described;
    for (std::uint64_t p = 0; p < state.pageCount; ++p) {
        state.source->Read(state.PageOffset(p), buffer);
        const std::string where = state.Where(p);
        const detail::Page page = detail::ParsePage(buffer, state.header, where);
        detail::ReadPointers(page, state.header, where, pointers);
        detail::RequireDisjointSubheaders(pointers, page, state.header, where, spans);
        bool rowsBegin = page.HasRowArea();
        for (std::size_t i = 0; i < pointers.size(); ++i) {
            const detail::SubheaderPointer& pointer = pointers[i];
            if (pointer.length == 0 || (pointer.compression & detail::kCompressionSkip)) continue;
            const detail::Bytes sub = page.bytes.subspan(pointer.offset, pointer.length);
            if (detail::IsRowSubheader(pointer, sub, state.header, described.page != UINT64_MAX)) {
                rowsBegin = true;
                continue;
            }
            builder.Add(detail::Classify(sub, state.header), sub, where);
            if (described.page == UINT64_MAX && builder.DescribesCompressedRows()) described = {p, i + 1};
        }
        if (rowsBegin && builder.HasLayout()) break;
    }
    state.metadata = builder.Finish();
    state.metadata.describedBy = described;
    const detail::Metadata& m = state.metadata;
    if (m.compression == detail::Compression::None && m.totalRows > 0 &&
        m.rowLength > state.header.pageSize - state.header.PageHeaderSize()) {
        throw FormatError(state.displayName + ": rows of " + std::to_string(m.rowLength) +
                          " bytes do not fit pages of " + std::to_string(state.header.pageSize));
    }
    RequireRoomForRows(state);
}

std::shared_ptr<const DataSetState> Load(std::unique_ptr<detail::Source> source, const std::string& displayName,
                                         const OpenOptions& options) {
    auto state = std::make_shared<DataSetState>();
    state->displayName = displayName;
    state->source = std::move(source);
    const std::uint64_t size = state->source->Size();
    std::vector<std::uint8_t> first(std::min<std::uint64_t>(size, detail::kHeaderProbeSize));
    state->source->Read(0, first);
    state->header = detail::ParseHeader(first, size, displayName);
    // A short file keeps the pages it has; missing rows show when reading reaches them.
    state->pageCount =
        std::min<std::uint64_t>(state->header.pageCount, (size - state->header.headerLength) / state->header.pageSize);
    state->encoding = EncodingOf(state->header.encodingCode, options.ansiEncoding);
    ReadMetadata(*state);
    return state;
}

}  // namespace

DataSet::DataSet(std::shared_ptr<const detail::DataSetState> state) : state_(std::move(state)) {}

DataSet DataSet::Open(const std::string& hostPath, const std::string& displayName, const OpenOptions& options) {
    return DataSet(Load(detail::OpenFileSource(hostPath, displayName), displayName, options));
}

DataSet DataSet::FromBuffer(std::span<const std::uint8_t> bytes, const std::string& displayName,
                            const OpenOptions& options) {
    return DataSet(Load(detail::MemorySource(bytes), displayName, options));
}

const std::vector<Column>& DataSet::Columns() const {
    return state_->metadata.columns;
}

std::uint64_t DataSet::RowCount() const {
    return state_->metadata.totalRows - state_->metadata.deletedRows;
}

const Encoding& DataSet::TextEncoding() const {
    return state_->encoding;
}
const std::string& DataSet::DisplayName() const {
    return state_->displayName;
}
const std::string& DataSet::MemberName() const {
    return state_->header.datasetName;
}

}  // namespace sas
