// Offsets, sizes and signatures of the 64-bit little-endian layout.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sasgen::layout {

inline constexpr std::size_t kHeaderSize = 8192;
inline constexpr std::size_t kPageHeaderSize = 40;  // page type at 32, block count 34, subheader count 36
inline constexpr std::size_t kPointerSize = 24;     // offset(8) length(8) compression(1) type(1) padding(6)

inline constexpr std::size_t kRowSizeLength = 808;
inline constexpr std::size_t kColumnSizeLength = 24;
inline constexpr std::size_t kCountsLength = 600;
inline constexpr std::size_t kFormatLength = 64;
// Column text, name and attribute subheaders: signature(8), remaining length(2), 6 unknown bytes.
inline constexpr std::size_t kColumnSubheaderHead = 16;
inline constexpr std::size_t kColumnSubheaderTail = 12;
inline constexpr std::size_t kNamePointerSize = 8;
inline constexpr std::size_t kAttributeVectorSize = 16;
// Text offsets count from the end of the signature; texts begin after 12 bytes of their own header.
inline constexpr std::size_t kTextBlockStart = 12;
// Largest column metadata subheader we write, as SAS keeps them to about half the 16-bit range.
inline constexpr std::size_t kMaxColumnSubheader = 32760;

inline constexpr std::uint64_t kSignatureRowSize = 0x00000000F7F7F7F7ull;
inline constexpr std::uint64_t kSignatureColumnSize = 0x00000000F6F6F6F6ull;
inline constexpr std::uint64_t kSignatureCounts = 0xFFFFFFFFFFFFFC00ull;
inline constexpr std::uint64_t kSignatureColumnText = 0xFFFFFFFFFFFFFFFDull;
inline constexpr std::uint64_t kSignatureColumnName = 0xFFFFFFFFFFFFFFFFull;
inline constexpr std::uint64_t kSignatureColumnAttributes = 0xFFFFFFFFFFFFFFFCull;
inline constexpr std::uint64_t kSignatureColumnList = 0xFFFFFFFFFFFFFFFEull;
inline constexpr std::uint64_t kSignatureFormat = 0xFFFFFFFFFFFFFBFEull;

inline constexpr std::uint16_t kPageMeta = 0x0000;
inline constexpr std::uint16_t kPageData = 0x0100;
inline constexpr std::uint16_t kPageMix = 0x0200;

inline constexpr std::uint8_t kPointerUncompressed = 0;
inline constexpr std::uint8_t kPointerRle = 4;
// Pointer type 1 marks column metadata, and every subheader of a compressed file.
inline constexpr std::uint8_t kPointerPlain = 0;
inline constexpr std::uint8_t kPointerColumn = 1;

inline constexpr std::uint8_t kColumnTypeNumber = 1;
inline constexpr std::uint8_t kColumnTypeText = 2;

}  // namespace sasgen::layout
