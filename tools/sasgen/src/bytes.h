// Little-endian stores into a buffer, checked so that a layout bug cannot write past it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string_view>

namespace sasgen {

static_assert(std::endian::native == std::endian::little, "the writer stores host-order little-endian values");

class ByteWriter {
  public:
    explicit ByteWriter(std::span<std::uint8_t> out) : out_(out) {}

    void u8(std::size_t at, std::uint8_t v) { store(at, &v, 1); }
    void u16(std::size_t at, std::uint16_t v) { store(at, &v, 2); }
    void u32(std::size_t at, std::uint32_t v) { store(at, &v, 4); }
    void u64(std::size_t at, std::uint64_t v) { store(at, &v, 8); }
    void f64(std::size_t at, double v) { store(at, &v, 8); }
    void text(std::size_t at, std::string_view s) { store(at, s.data(), s.size()); }
    // Writes s and pads with blanks to width bytes.
    void padded(std::size_t at, std::string_view s, std::size_t width) {
        if (s.size() > width) throw std::logic_error("sasgen: text wider than its field");
        check(at, width);
        std::memcpy(out_.data() + at, s.data(), s.size());
        std::memset(out_.data() + at + s.size(), ' ', width - s.size());
    }
    // 6-byte reference to a text in a column text subheader.
    void text_ref(std::size_t at, std::uint16_t index, std::uint16_t offset, std::uint16_t length) {
        u16(at, index);
        u16(at + 2, offset);
        u16(at + 4, length);
    }

  private:
    void check(std::size_t at, std::size_t n) const {
        if (at > out_.size() || n > out_.size() - at) throw std::logic_error("sasgen: store outside its buffer");
    }
    void store(std::size_t at, const void* p, std::size_t n) {
        check(at, n);
        if (n) std::memcpy(out_.data() + at, p, n);
    }
    std::span<std::uint8_t> out_;
};

}  // namespace sasgen
