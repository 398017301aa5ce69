#include "text_buffers.h"

#include <cstdlib>

namespace ml {

char* TextBuffers::take_new(std::size_t size) {
    // Grown with headroom, so texts of varying length settle on one buffer.
    const std::size_t capacity = size < 64 ? 64 : size + size / 2;
    auto* block = static_cast<char*>(std::malloc(kHeader + capacity));
    if (!block) return nullptr;
    std::memcpy(block, &capacity, sizeof capacity);
    return block + kHeader;
}

void TextBuffers::give_back_one_of_two(const char* text) {
    if (capacity_of(spare_) >= capacity_of(text)) {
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
