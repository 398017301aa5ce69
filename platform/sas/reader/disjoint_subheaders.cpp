#include "disjoint_subheaders.h"

#include <algorithm>

#include "sas/format_error.h"
#include "subheaders.h"

namespace sas::detail {
namespace {

const char* KindName(SubheaderKind kind) {
    switch (kind) {
        case SubheaderKind::RowSize: return "row-size";
        case SubheaderKind::ColumnSize: return "column-size";
        case SubheaderKind::Counts: return "subheader-counts";
        case SubheaderKind::ColumnText: return "column-text";
        case SubheaderKind::ColumnName: return "column-name";
        case SubheaderKind::ColumnAttributes: return "column-attributes";
        case SubheaderKind::ColumnFormat: return "column-format";
        case SubheaderKind::ColumnList: return "column-list";
        case SubheaderKind::Unknown: break;
    }
    return nullptr;
}

std::string Described(const SubheaderPointer& pointer, const Page& page, const Header& header,
                      const SubheaderSpan& span) {
    const Bytes sub = page.bytes.subspan(pointer.offset, pointer.length);
    // Only names the subheader: a row that looks like metadata is named as metadata.
    const char* kind = IsRowSubheader(pointer, sub, header, false) ? "row" : KindName(Classify(sub, header));
    const std::string at = " at offset " + std::to_string(span.offset);
    if (kind) return "the " + std::string(kind) + " subheader" + at;
    return "the subheader of pointer " + std::to_string(span.pointer + 1) + at;
}

[[noreturn]] void Fail(std::span<const SubheaderPointer> pointers, const Page& page, const Header& header,
                       const std::string& where, const SubheaderSpan& a, const SubheaderSpan& b) {
    const SubheaderSpan& first = a.pointer < b.pointer ? a : b;
    const SubheaderSpan& second = a.pointer < b.pointer ? b : a;
    const std::string earlier = Described(pointers[first.pointer], page, header, first);
    std::string message = where + ": subheader pointer " + std::to_string(second.pointer + 1);
    if (first.offset == second.offset && first.end == second.end) {
        message += " repeats " + earlier;
    } else {
        message += " overlaps " + earlier + " (bytes " + std::to_string(second.offset) + " to " +
                   std::to_string(second.end - 1) + " against " + std::to_string(first.offset) + " to " +
                   std::to_string(first.end - 1) + ")";
    }
    throw FormatError(message);
}

}  // namespace

void RequireDisjointSubheaders(std::span<const SubheaderPointer> pointers, const Page& page, const Header& header,
                               const std::string& where, std::vector<SubheaderSpan>& spans) {
    spans.clear();
    for (std::size_t i = 0; i < pointers.size(); ++i) {
        const SubheaderPointer& p = pointers[i];
        if (p.length == 0 || (p.compression & kCompressionSkip)) continue;
        spans.push_back({p.offset, p.offset + p.length, i});
    }
    // Writers lay subheaders out from the page's end down, so one pass usually does.
    bool falling = true;
    for (std::size_t i = 1; i < spans.size() && falling; ++i) falling = spans[i].end <= spans[i - 1].offset;
    if (falling) return;
    std::sort(spans.begin(), spans.end(), [](const SubheaderSpan& a, const SubheaderSpan& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.pointer < b.pointer;
    });
    for (std::size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].offset < spans[i - 1].end) Fail(pointers, page, header, where, spans[i - 1], spans[i]);
    }
}

}  // namespace sas::detail
