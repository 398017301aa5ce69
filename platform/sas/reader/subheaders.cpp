#include "subheaders.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "numbers.h"
#include "sas/format_error.h"
#include "sas/text_decoder.h"

namespace sas::detail {
namespace {

constexpr std::uint32_t kRowSize = 0xF7F7F7F7;
constexpr std::uint32_t kColumnSize = 0xF6F6F6F6;
constexpr std::uint32_t kCounts = 0xFFFFFC00;
constexpr std::uint32_t kColumnFormat = 0xFFFFFBFE;
constexpr std::uint32_t kColumnAttributes = 0xFFFFFFFC;
constexpr std::uint32_t kColumnText = 0xFFFFFFFD;
constexpr std::uint32_t kColumnList = 0xFFFFFFFE;
constexpr std::uint32_t kColumnName = 0xFFFFFFFF;

constexpr std::uint64_t kMaxRowLength = 64u << 20;
constexpr std::uint32_t kMaxTextWidth = 32767;  // SAS's own limit for a character column

std::string TrimmedText(const std::uint8_t* p, std::size_t n) {
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == 0)) --n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// SAS names the method at a fixed place in the first column text; other
// writers put it after the column names, on a 4-byte boundary.
Compression CompressionNamedIn(Bytes text, std::size_t wordSize) {
    auto at = [&](std::size_t offset) {
        if (!Fits(text, offset, 8)) return Compression::None;
        if (std::memcmp(&text[offset], "SASYZCRL", 8) == 0) return Compression::Rle;
        if (std::memcmp(&text[offset], "SASYZCR2", 8) == 0) return Compression::Rdc;
        return Compression::None;
    };
    if (const Compression named = at(wordSize + 12); named != Compression::None) return named;
    for (std::size_t offset = wordSize; offset + 8 <= text.size(); offset += 4) {
        if (const Compression named = at(offset); named != Compression::None) return named;
    }
    return Compression::None;
}

}  // namespace

// In 64-bit files a signature is 8 bytes: the 4-byte one and a half of zeros
// (row and column size) or of ones (the rest), that half second in little-endian
// files and first in big-endian ones, whose row and column size signatures come
// first instead, followed by bytes of no meaning.
SubheaderKind Classify(Bytes subheader, const Header& header) {
    if (subheader.size() < 4) return SubheaderKind::Unknown;
    std::uint32_t signature = Load32(subheader.data(), header.little);
    if (header.wide && subheader.size() >= 8) {
        std::uint32_t other = Load32(subheader.data() + 4, header.little);
        if (!header.little && (signature == 0 || signature == 0xFFFFFFFF)) std::swap(signature, other);
        const bool sizes = signature == kRowSize || signature == kColumnSize;
        const bool whole = header.little ? other == (sizes ? 0u : 0xFFFFFFFFu) : sizes || other == 0xFFFFFFFF;
        if (!whole) return SubheaderKind::Unknown;
    }
    switch (signature) {
        case kRowSize: return SubheaderKind::RowSize;
        case kColumnSize: return SubheaderKind::ColumnSize;
        case kCounts: return SubheaderKind::Counts;
        case kColumnFormat: return SubheaderKind::ColumnFormat;
        case kColumnAttributes: return SubheaderKind::ColumnAttributes;
        case kColumnText: return SubheaderKind::ColumnText;
        case kColumnList: return SubheaderKind::ColumnList;
        case kColumnName: return SubheaderKind::ColumnName;
        default: return SubheaderKind::Unknown;
    }
}

bool IsRowSubheader(const SubheaderPointer& pointer, Bytes subheader, const Header& header, bool afterDescription) {
    if (pointer.length == 0 || (pointer.compression & kCompressionSkip)) return false;
    if (pointer.compression == kCompressionRow) return true;
    // A row that did not compress is stored as it is.
    return pointer.compression == kCompressionNone && pointer.type == 1 &&
           (afterDescription || Classify(subheader, header) == SubheaderKind::Unknown);
}

MetadataBuilder::MetadataBuilder(const Header& header, std::string displayName, Encoding encoding)
    : header_(header), displayName_(std::move(displayName)), encoding_(std::move(encoding)) {}

MetadataBuilder::TextRef MetadataBuilder::RefAt(Bytes subheader, std::size_t at) const {
    return {Load16(&subheader[at], header_.little), Load16(&subheader[at + 2], header_.little),
            Load16(&subheader[at + 4], header_.little)};
}

void MetadataBuilder::Add(SubheaderKind kind, Bytes sub, const std::string& where) {
    const std::size_t s = header_.WordSize();
    auto word = [&](std::size_t index) { return LoadUnsigned(&sub[index * s], s, header_.little); };
    auto tooShort = [&](const char* what) {
        throw FormatError(where + ": the " + std::string(what) + " subheader is too short (" +
                          std::to_string(sub.size()) + " bytes)");
    };
    switch (kind) {
        case SubheaderKind::RowSize:
            if (sub.size() < 16 * s) tooShort("row size");
            if (haveRowSize_) return;
            metadata_.rowLength = word(5);
            metadata_.totalRows = word(6);
            metadata_.deletedRows = word(7);
            metadata_.mixPageRows = word(15);
            haveRowSize_ = true;
            return;
        case SubheaderKind::ColumnSize:
            if (sub.size() < 2 * s) tooShort("column size");
            if (haveColumnSize_) return;
            columnCount_ = word(1);
            haveColumnSize_ = true;
            return;
        case SubheaderKind::ColumnText: {
            if (sub.size() < s + 2) tooShort("column text");
            if (texts_.empty()) metadata_.compression = CompressionNamedIn(sub, s);
            texts_.emplace_back(sub.begin() + static_cast<std::ptrdiff_t>(s), sub.end());
            return;
        }
        case SubheaderKind::ColumnName: {
            if (sub.size() < 2 * s + 12) tooShort("column name");
            const std::size_t count = (sub.size() - 2 * s - 12) / 8;
            for (std::size_t i = 0; i < count; ++i) names_.push_back(RefAt(sub, s + 8 + 8 * i));
            return;
        }
        case SubheaderKind::ColumnAttributes: {
            if (sub.size() < 2 * s + 12) tooShort("column attributes");
            const std::size_t entry = s + 8;
            const std::size_t count = (sub.size() - 2 * s - 12) / entry;
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint8_t* p = &sub[s + 8 + entry * i];
                attributes_.push_back({LoadUnsigned(p, s, header_.little), Load32(p + s, header_.little), p[s + 6]});
            }
            return;
        }
        case SubheaderKind::ColumnFormat:
            if (sub.size() < 3 * s + 34) tooShort("column format");
            formats_.push_back({RefAt(sub, 3 * s + 22), RefAt(sub, 3 * s + 28)});
            return;
        case SubheaderKind::Counts:
        case SubheaderKind::ColumnList:
        case SubheaderKind::Unknown: return;
    }
}

bool MetadataBuilder::DescribesCompressedRows() const {
    return HasLayout() && metadata_.compression != Compression::None && names_.size() >= columnCount_ &&
           attributes_.size() >= columnCount_ && formats_.size() >= columnCount_;
}

std::string MetadataBuilder::Resolve(const TextRef& ref, bool strict, const std::string& what) const {
    if (ref.length == 0) return {};
    if (ref.index < texts_.size() && Fits(texts_[ref.index], ref.offset, ref.length)) {
        return TrimmedText(texts_[ref.index].data() + ref.offset, ref.length);
    }
    if (!strict) return {};
    throw FormatError(displayName_ + ": the " + what + " points outside the column texts (text " +
                      std::to_string(ref.index) + ", offset " + std::to_string(ref.offset) + ", length " +
                      std::to_string(ref.length) + ")");
}

// A name, format or label is its own stretch of column text: were stretches
// shared, a few bytes of the file could stand for any number of kept copies.
void MetadataBuilder::RequireOwnTexts() const {
    struct Use {
        TextRef ref;
        std::size_t column;
        const char* what;
    };
    std::vector<Use> uses;
    auto add = [&](const TextRef& ref, std::size_t column, const char* what) {
        if (ref.length != 0 && ref.index < texts_.size() && Fits(texts_[ref.index], ref.offset, ref.length)) {
            uses.push_back({ref, column, what});
        }
    };
    for (std::size_t i = 0; i < columnCount_; ++i) {
        add(names_[i], i, "name");
        if (i < formats_.size()) {
            add(formats_[i].format, i, "format");
            add(formats_[i].label, i, "label");
        }
    }
    std::stable_sort(uses.begin(), uses.end(), [](const Use& a, const Use& b) {
        return a.ref.index != b.ref.index ? a.ref.index < b.ref.index : a.ref.offset < b.ref.offset;
    });
    for (std::size_t i = 1; i < uses.size(); ++i) {
        const Use& a = uses[i - 1];
        const Use& b = uses[i];
        if (a.ref.index != b.ref.index || b.ref.offset >= a.ref.offset + a.ref.length) continue;
        const bool aFirst = a.column <= b.column;
        const Use& first = aFirst ? a : b;
        const Use& second = aFirst ? b : a;
        throw FormatError(displayName_ + ": the " + second.what + " of column " + std::to_string(second.column + 1) +
                          " uses the column text of the " + first.what + " of column " +
                          std::to_string(first.column + 1) + " (text " + std::to_string(second.ref.index) +
                          ", offset " + std::to_string(second.ref.offset) + ", length " +
                          std::to_string(second.ref.length) + ")");
    }
}

// "column 3 ("CITY")", the name decoded when the encoding allows.
std::string MetadataBuilder::Named(const std::string& which, const std::string& name) const {
    try {
        return which + " (\"" + TextDecoder(encoding_).ToUtf8(name) + "\")";
    } catch (const FormatError&) {
        return which;
    }
}

Metadata MetadataBuilder::Finish() const {
    auto fail = [&](const std::string& what) { throw FormatError(displayName_ + ": " + what); };
    if (!haveRowSize_) fail("no row size subheader: the file holds no table description");
    if (!haveColumnSize_) fail("no column size subheader: the file holds no table description");
    Metadata metadata = metadata_;
    if (metadata.deletedRows > metadata.totalRows) {
        fail(std::to_string(metadata.deletedRows) + " deleted rows of " + std::to_string(metadata.totalRows) +
             " in all");
    }
    if (columnCount_ > 0 && metadata.rowLength == 0)
        fail("rows of 0 bytes cannot hold " + std::to_string(columnCount_) + " columns");
    if (metadata.rowLength > kMaxRowLength)
        fail("row length " + std::to_string(metadata.rowLength) + " is out of range");
    if (columnCount_ > names_.size() || columnCount_ > attributes_.size()) {
        fail("the file describes " + std::to_string(columnCount_) + " columns but names " +
             std::to_string(names_.size()) + " and lays out " + std::to_string(attributes_.size()));
    }
    RequireOwnTexts();
    metadata.columns.reserve(columnCount_);
    for (std::size_t i = 0; i < columnCount_; ++i) {
        const std::string which = "column " + std::to_string(i + 1);
        Column column;
        column.name = Resolve(names_[i], true, "name of " + which);
        const Attributes& a = attributes_[i];
        if (a.type != 1 && a.type != 2) fail(which + " has unknown type " + std::to_string(a.type));
        column.kind = a.type == 1 ? ColumnKind::Number : ColumnKind::Text;
        if (column.kind == ColumnKind::Text && a.length > kMaxTextWidth) {
            fail(Named(which, column.name) + " is a text of " + std::to_string(a.length) +
                 " bytes; SAS allows at most " + std::to_string(kMaxTextWidth));
        }
        if (a.offset > metadata.rowLength || a.length > metadata.rowLength - a.offset) {
            fail(which + " (offset " + std::to_string(a.offset) + ", length " + std::to_string(a.length) +
                 ") lies outside the row of " + std::to_string(metadata.rowLength) + " bytes");
        }
        if (column.kind == ColumnKind::Number && (a.length < kMinNumberWidth || a.length > kMaxNumberWidth)) {
            fail(which + " is a number of " + std::to_string(a.length) + " bytes; SAS stores 3 to 8");
        }
        column.offset = static_cast<std::uint32_t>(a.offset);
        column.length = a.length;
        if (i < formats_.size()) {
            column.format = Resolve(formats_[i].format, false, "format of " + which);
            column.label = Resolve(formats_[i].label, false, "label of " + which);
        }
        metadata.columns.push_back(std::move(column));
    }
    return metadata;
}

}  // namespace sas::detail
