#include "source.h"

#include <cstring>

namespace sas::detail {
namespace {

class BufferSource final : public Source {
  public:
    explicit BufferSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    void Read(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
    }

  private:
    std::span<const std::uint8_t> bytes_;
};

}  // namespace

std::unique_ptr<Source> MemorySource(std::span<const std::uint8_t> bytes) {
    return std::make_unique<BufferSource>(bytes);
}

}  // namespace sas::detail
