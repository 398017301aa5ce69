#include "text_buffers.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace ml {
namespace {

constexpr std::size_t kHeader = alignof(std::max_align_t);

std::size_t capacity_of(const char* text) {
  std::size_t capacity;
  std::memcpy(&capacity, text - kHeader, sizeof capacity);
  return capacity;
}

}  // namespace

char* TextBuffers::take(std::size_t size) {
  if (spare_ && capacity_of(spare_) >= size) return std::exchange(spare_, nullptr);
  // Grown with headroom, so texts of varying length settle on one buffer.
  const std::size_t capacity = size < 64 ? 64 : size + size / 2;
  auto* block = static_cast<char*>(std::malloc(kHeader + capacity));
  if (!block) return nullptr;
  std::memcpy(block, &capacity, sizeof capacity);
  return block + kHeader;
}

void TextBuffers::give_back(const char* text) {
  if (!text) return;
  if (spare_ && capacity_of(spare_) >= capacity_of(text)) {
    release(text);
    return;
  }
  release(spare_);
  spare_ = const_cast<char*>(text);
}

void TextBuffers::release(const char* text) {
  if (text) std::free(const_cast<char*>(text) - kHeader);
}

}  // namespace ml
