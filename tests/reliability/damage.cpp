/*
 * Makes one reproducible damaged copy of a data set and describes what was done to it. Damage
 * first reads the layout from the intact bytes, then picks one of seven kinds of damage, and the
 * helpers aim it with offsets computed from that layout. One random generator feeds every choice,
 * so adding, removing or reordering a draw changes the damage that a given n and seed produce. A
 * file whose layout cannot be read is only truncated.
 */
#include "damage.h"

#include <algorithm>
#include <random>

namespace veldrin::testing {
namespace {

// Where things are in a file, read as the format lays it out; a file too
// short for its header gets only generic damage.
struct Layout {
    bool wide = false;  // 64-bit offsets
    bool little = true;
    std::size_t headerLength = 0;
    std::size_t pageSize = 0;
    std::size_t pageCount = 0;

    std::size_t PageHeader() const { return wide ? 40 : 24; }
    // Cases 3 and 6 of Damage use the first two thirds of a pointer: the offset, then the length,
    // each 4 bytes, or 8 when wide.
    std::size_t PointerSize() const { return wide ? 24 : 12; }
    std::size_t SubheaderCountAt() const { return wide ? 36 : 20; }
};

// Bytes past the end of the file count as zero. The bytes 12 34 read with width 2 give 0x3412 when
// little and 0x1234 when not.
std::uint64_t ReadUnsigned(const Bytes& b, std::size_t at, std::size_t width, bool little) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width && at + i < b.size(); ++i) {
        const std::size_t shift = little ? i : width - 1 - i;
        value |= std::uint64_t{b[at + i]} << (8 * shift);
    }
    return value;
}

// Keeps only the low `width` bytes of the value: 2^40 written to a 4-byte field becomes 0. Bytes
// past the end are dropped, so the file never grows.
void WriteUnsigned(Bytes& b, std::size_t at, std::size_t width, std::uint64_t value, bool little) {
    for (std::size_t i = 0; i < width && at + i < b.size(); ++i) {
        const std::size_t shift = little ? i : width - 1 - i;
        b[at + i] = static_cast<std::uint8_t>(value >> (8 * shift));
    }
}

// Returns true only if the header and one full page fit in the file, which PagesIn needs for its
// subtraction and division. The size check comes first because the fixed offsets below reach up to
// byte 215.
bool ReadLayout(const Bytes& b, Layout& layout) {
    if (b.size() < 300) return false;
    layout.wide = b[32] == 0x33;
    layout.little = b[37] == 0x01;
    // Moves the header's length, page size and page count by 4 bytes. It is read from its own
    // byte, independently of `wide`, and case 4 of Damage must compute it the same way.
    const std::size_t a1 = b[35] == 0x33 ? 4 : 0;
    layout.headerLength = ReadUnsigned(b, 196 + a1, 4, layout.little);
    layout.pageSize = ReadUnsigned(b, 200 + a1, 4, layout.little);
    layout.pageCount = ReadUnsigned(b, 204 + a1, layout.wide ? 8 : 4, layout.little);
    return layout.headerLength >= 300 && layout.pageSize >= 1024 && layout.headerLength + layout.pageSize <= b.size();
}

// Values at the edges of 32-bit and 64-bit integers, and one below, at and above the page size,
// where a bounds check that is off by one would show.
std::uint64_t Absurd(std::mt19937& random, const Layout& layout) {
    const std::uint64_t values[] = {0,
                                    1,
                                    0x7fffffff,
                                    0xffffffff,
                                    0xffffffffffffffffull,
                                    0x8000000000000000ull,
                                    layout.pageSize - 1,
                                    layout.pageSize,
                                    layout.pageSize + 1,
                                    std::uint64_t{1} << 40};
    return values[random() % std::size(values)];
}

std::size_t PageStart(const Layout& layout, std::size_t page) {
    return layout.headerLength + page * layout.pageSize;
}

// Counts whole pages by the file's size, not by the count its header states, so a picked page lies
// within the file.
std::size_t PagesIn(const Bytes& b, const Layout& layout) {
    return std::max<std::size_t>(1, (b.size() - layout.headerLength) / layout.pageSize);
}

// A bound of 0 gives 0 instead of dividing by zero, and draws no random number.
std::size_t Pick(std::mt19937& random, std::size_t bound) {
    return bound == 0 ? 0 : random() % bound;
}

// Flips one bit per round. Rounds may hit the same bit again and restore it, so `flips` is the
// most bits that can differ.
void FlipBytes(Bytes& b, std::size_t from, std::size_t length, unsigned flips, std::mt19937& random) {
    for (unsigned i = 0; i < flips && length > 0; ++i) {
        const std::size_t at = from + Pick(random, length);
        if (at < b.size()) b[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
    }
}

// A subheader pointer of a random page: (page start, pointer offset), or none.
bool PickPointer(const Bytes& b, const Layout& layout, std::mt19937& random, std::size_t& pointer) {
    // Pages with no subheaders or an implausible count are passed over, and after eight tries the
    // caller falls back to plain bit flips. The result is an offset from the start of the file: in
    // a narrow file, pointer 3 of a page is at page + 24 + 3 * 12. It is meaningful only when true
    // is returned.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::size_t page = PageStart(layout, Pick(random, PagesIn(b, layout)));
        const std::size_t count = ReadUnsigned(b, page + layout.SubheaderCountAt(), 2, layout.little);
        if (count == 0 || count > 4096) continue;
        pointer = page + layout.PageHeader() + Pick(random, count) * layout.PointerSize();
        if (pointer + layout.PointerSize() <= b.size()) return true;
    }
    return false;
}

}  // namespace

Damaged Damage(const Bytes& original, unsigned n, std::uint32_t seed) {
    // The unsigned product wraps, which is well defined, so the same seed and n give the same
    // damage on every platform.
    std::mt19937 random(seed * 2654435761u + n);
    Damaged out{original, {}};
    Bytes& b = out.bytes;
    Layout layout;
    const bool known = ReadLayout(b, layout);
    const unsigned kind = known ? n % 7 : 0;
    const std::size_t width = layout.wide ? 8 : 4;

    switch (kind) {
        case 0: {  // truncation
            // The cut is below the current size, so a file that is not empty loses at least one
            // byte.
            const std::size_t at = Pick(random, b.size());
            b.resize(at);
            out.how = "truncated at " + std::to_string(at);
            break;
        }
        case 1: {  // the file header
            const unsigned flips = 1 + random() % 8;
            FlipBytes(b, 0, layout.headerLength, flips, random);
            out.how = std::to_string(flips) + " bits flipped in the header";
            break;
        }
        case 2: {  // a page header
            const std::size_t page = Pick(random, PagesIn(b, layout));
            FlipBytes(b, PageStart(layout, page), layout.PageHeader(), 1 + random() % 4, random);
            out.how = "bits flipped in the header of page " + std::to_string(page);
            break;
        }
        case 3: {  // a subheader pointer's offset or length
            std::size_t pointer = 0;
            if (!PickPointer(b, layout, random, pointer)) {
                FlipBytes(b, layout.headerLength, layout.pageSize, 16, random);
                out.how = "bits flipped in the first page";
                break;
            }
            const std::size_t field = random() % 2;
            const std::uint64_t value = Absurd(random, layout);
            WriteUnsigned(b, pointer + field * width, width, value, layout.little);
            out.how = "subheader pointer at " + std::to_string(pointer) + ": " + (field ? "length" : "offset") +
                      " set to " + std::to_string(value);
            break;
        }
        case 4: {  // counts in the header and page headers
            const std::size_t a1 = b[35] == 0x33 ? 4 : 0;
            const std::size_t page = PageStart(layout, Pick(random, PagesIn(b, layout)));
            const std::size_t spots[] = {196 + a1, 200 + a1, 204 + a1, page + layout.SubheaderCountAt(),
                                         page + layout.SubheaderCountAt() - 2};
            const std::size_t at = spots[Pick(random, std::size(spots))];
            // The header is at least 300 bytes long, so its three spots lie below headerLength and
            // the two page spots do not. Page counts take 2 bytes, the header's page count takes
            // `width`, and the other header fields take 4.
            const std::size_t bytes = at >= layout.headerLength ? 2 : (at == 204 + a1 ? width : 4);
            const std::uint64_t value = Absurd(random, layout);
            WriteUnsigned(b, at, bytes, value, layout.little);
            out.how = "count at " + std::to_string(at) + " set to " + std::to_string(value);
            break;
        }
        case 5: {  // an aligned field of a metadata page: row counts, lengths, offsets
            const std::size_t page = PageStart(layout, Pick(random, std::min<std::size_t>(PagesIn(b, layout), 3)));
            // Stopping 8 fields short leaves room for the page header. With 1024-byte pages and
            // width 8 there are 120 slots, the last at 40 + 119 * 8 = 992, so the write ends at
            // 1000, inside the page.
            const std::size_t at = page + layout.PageHeader() + Pick(random, layout.pageSize / width - 8) * width;
            const std::uint64_t value = Absurd(random, layout);
            WriteUnsigned(b, at, width, value, layout.little);
            out.how = "field at " + std::to_string(at) + " set to " + std::to_string(value);
            break;
        }
        case 6: {  // the contents of a subheader: compressed rows or column metadata
            std::size_t pointer = 0;
            if (!PickPointer(b, layout, random, pointer)) {
                FlipBytes(b, layout.headerLength, b.size() - layout.headerLength, 32, random);
                out.how = "bits flipped in the pages";
                break;
            }
            // Rounds the pointer down to the start of its page. With a header of 1024 and pages of
            // 4096, a pointer at 5144 gives 1024 + 4120 / 4096 * 4096 = 5120.
            const std::size_t page =
                layout.headerLength + (pointer - layout.headerLength) / layout.pageSize * layout.pageSize;
            const std::size_t offset = ReadUnsigned(b, pointer, width, layout.little);
            const std::size_t length = ReadUnsigned(b, pointer + width, width, layout.little);
            // Such a pointer has no contents in its page to overwrite, so the page itself is
            // damaged instead.
            if (offset >= layout.pageSize || length == 0) {
                FlipBytes(b, page, layout.pageSize, 16, random);
                out.how = "bits flipped in page at " + std::to_string(page);
                break;
            }
            // Control bytes that ask for long runs and copies make a decoder overrun.
            const std::uint8_t overruns[] = {0x0f, 0x8f, 0xcf, 0xff, 0x3f, 0x00, 0xf0};
            const unsigned writes = 1 + random() % 12;
            for (unsigned i = 0; i < writes; ++i) {
                // The length comes from the file and may reach beyond its end, hence the check
                // before the write.
                const std::size_t at = page + offset + Pick(random, length);
                if (at < b.size()) b[at] = random() % 2 ? overruns[Pick(random, std::size(overruns))] : random();
            }
            out.how =
                std::to_string(writes) + " bytes overwritten in the subheader at " + std::to_string(page + offset);
            break;
        }
    }
    return out;
}

}  // namespace veldrin::testing
