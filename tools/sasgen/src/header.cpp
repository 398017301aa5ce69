#include "header.h"

#include <array>

#include "bytes.h"
#include "layout.h"

namespace sasgen {
namespace {

constexpr std::array<std::uint8_t, 32> kMagic{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                              0x00, 0xc2, 0xea, 0x81, 0x60, 0xb3, 0x14, 0x11, 0xcf, 0xbd, 0x92,
                                              0x08, 0x00, 0x09, 0xc7, 0x31, 0x8c, 0x18, 0x1f, 0x10, 0x11};

// Bytes 32-69 as 64-bit SAS on Linux writes them: 64-bit layout (0x33 at 32), padded timestamps
// (0x33 at 35), little-endian (1 at 37), Unix (0x31 at 39); 56-63 repeat 32-39.
constexpr std::array<std::uint8_t, 38> kLayoutBytes{0x33, 0x22, 0x00, 0x33, 0x33, 0x01, 0x02, 0x31,  // 32
                                                    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 40
                                                    0x00, 0x00, 0x03, 0x01, 0x18, 0x1f, 0x10, 0x11,  // 48
                                                    0x33, 0x22, 0x00, 0x33, 0x33, 0x01, 0x02, 0x31,  // 56
                                                    0x01, 0x33, 0x01, 0x23, 0x33, 0x00};             // 64

constexpr std::size_t kDatasetNameLength = 64;

}  // namespace

std::vector<std::uint8_t> render_header(const Options& options, std::uint32_t page_size, std::uint64_t page_count) {
    if (options.dataset_name.size() > kDatasetNameLength) {
        throw WriteError("data set name '" + options.dataset_name + "' is longer than 64 bytes");
    }
    std::vector<std::uint8_t> out(layout::kHeaderSize, 0);
    ByteWriter w(out);
    for (std::size_t i = 0; i < kMagic.size(); ++i) w.u8(i, kMagic[i]);
    for (std::size_t i = 0; i < kLayoutBytes.size(); ++i) w.u8(32 + i, kLayoutBytes[i]);
    w.u16(70, options.encoding);
    w.u8(73, 0x20);
    w.u8(74, 0x03);
    w.u8(75, 0x01);
    w.text(84, "SAS FILE");
    w.padded(92, options.dataset_name, kDatasetNameLength);
    w.padded(156, "DATA", 8);
    w.f64(168, options.timestamp);  // created
    w.f64(176, options.timestamp);  // modified
    w.u32(200, static_cast<std::uint32_t>(layout::kHeaderSize));
    w.u32(204, page_size);
    w.u64(kHeaderPageCountField, page_count);
    w.text(224, "9.0401M6");
    w.text(232, "Linux");
    w.text(280, "x86_64");
    w.f64(336, options.timestamp);
    return out;
}

}  // namespace sasgen
