// Metadata subheaders: row size, column size, counts, column text, names,
// attributes, formats and labels, column lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"
#include "header.h"
#include "page.h"
#include "sas/column.h"
#include "sas/encoding.h"

namespace sas::detail {

enum class SubheaderKind {
    RowSize,
    ColumnSize,
    Counts,
    ColumnText,
    ColumnName,
    ColumnAttributes,
    ColumnFormat,
    ColumnList,
    Unknown
};

SubheaderKind Classify(Bytes subheader, const Header& header);

// True when the subheader holds a row rather than metadata. In a compressed
// file a row that did not compress has the pointer of metadata (compression 0,
// type 1): before the table's description is whole only the signature tells
// them apart; after it (afterDescription), the pointer alone makes a row, for
// such a row may begin with any bytes, a signature's among them.
bool IsRowSubheader(const SubheaderPointer& pointer, Bytes subheader, const Header& header, bool afterDescription);

// A place among the pages' subheader pointers, in file order.
struct PointerPlace {
    std::uint64_t page = UINT64_MAX;
    std::size_t pointer = 0;

    bool AtOrAfter(const PointerPlace& other) const {
        return page != other.page ? page > other.page : pointer >= other.pointer;
    }
};

enum class Compression { None, Rle, Rdc };

struct Metadata {
    std::uint64_t rowLength = 0;
    std::uint64_t totalRows = 0;  // deleted rows included
    std::uint64_t deletedRows = 0;
    std::uint64_t mixPageRows = 0;  // most rows a mix page can hold
    Compression compression = Compression::None;
    std::vector<Column> columns;
    PointerPlace describedBy;  // the first pointer after a compressed file's whole description
};

class MetadataBuilder {
  public:
    // encoding names columns in messages.
    MetadataBuilder(const Header& header, std::string displayName, Encoding encoding);

    // Takes in one subheader of the given kind; where names its page.
    void Add(SubheaderKind kind, Bytes subheader, const std::string& where);
    bool HasLayout() const { return haveRowSize_ && haveColumnSize_; }
    // Every column named, laid out and formatted, in a file that names its compression.
    bool DescribesCompressedRows() const;
    // Resolves names, formats and labels; throws FormatError when a column is incomplete.
    Metadata Finish() const;

  private:
    struct TextRef {
        std::uint16_t index = 0, offset = 0, length = 0;
    };
    struct Attributes {
        std::uint64_t offset = 0;
        std::uint32_t length = 0;
        std::uint8_t type = 0;
    };
    struct FormatLabel {
        TextRef format, label;
    };

    TextRef RefAt(Bytes subheader, std::size_t at) const;
    std::string Resolve(const TextRef& ref, bool strict, const std::string& what) const;
    void RequireOwnTexts() const;
    std::string Named(const std::string& which, const std::string& name) const;

    Header header_;
    std::string displayName_;
    Encoding encoding_;
    bool haveRowSize_ = false;
    bool haveColumnSize_ = false;
    std::uint64_t columnCount_ = 0;
    Metadata metadata_;
    std::vector<std::vector<std::uint8_t>> texts_;
    std::vector<TextRef> names_;
    std::vector<Attributes> attributes_;
    std::vector<FormatLabel> formats_;
};

}  // namespace sas::detail
