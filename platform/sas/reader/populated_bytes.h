// A buffer the reader writes at once and over again (the pages read ahead),
// whose memory pages are made present in one call where the system can, not
// on each one's first touch. On this project's benchmark machines (virtual,
// AMD EPYC) a page's first touch costs about 14 us, populating about 1.2 us a
// page: bench/sas's sas_provider_read read a data set of 100 rows in 6 pages
// of 4 KiB (ReadStat's) in 5.3 ms where it took 7.3 (the 1.25 MiB of its
// buffers faulted in). The first write of a populated page still costs about
// 6 us there, the system's own first touch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>

namespace sas::detail {

// Makes [start, start + size) present and writable, as far as whole pages of
// the system's reach; a system that cannot leaves it to the first touch.
void PopulateForWriting(std::uint8_t* start, std::size_t size);

class PopulatedBytes {
  public:
    PopulatedBytes() = default;
    // size bytes, not yet written (nor zeroed: that would touch every page).
    explicit PopulatedBytes(std::size_t size)
        : data_(static_cast<std::uint8_t*>(::operator new(size, kAlignment))), size_(size) {}

    std::span<std::uint8_t> Bytes() const { return {data_.get(), size_}; }
    void Populate(std::size_t offset, std::size_t size) { PopulateForWriting(data_.get() + offset, size); }

  private:
    static constexpr std::align_val_t kAlignment{4096};  // so that its first page is whole
    struct Release {
        void operator()(std::uint8_t* p) const { ::operator delete(p, kAlignment); }
    };
    std::unique_ptr<std::uint8_t, Release> data_;
    std::size_t size_ = 0;
};

}  // namespace sas::detail
