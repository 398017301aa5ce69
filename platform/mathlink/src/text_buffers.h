// The buffers of texts handed to a reader (MLGetString, MLGetSymbol).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace ml {

// Each buffer carries its capacity just before the text, so a disowned one can be
// kept and filled again. A text stays valid until it is given back.
class TextBuffers {
  public:
    TextBuffers() = default;
    TextBuffers(const TextBuffers&) = delete;
    TextBuffers& operator=(const TextBuffers&) = delete;
    ~TextBuffers() { release(spare_); }

    // A buffer of at least `size` bytes; nullptr when memory is short.
    char* take(std::size_t size) {
        if (spare_ && capacity_of(spare_) >= size) return std::exchange(spare_, nullptr);
        return take_new(size);
    }
    // Keeps the buffer for the next take (or frees it when a larger one is kept).
    void give_back(const char* text) {
        if (!text) return;
        if (!spare_)
            spare_ = const_cast<char*>(text);
        else
            give_back_one_of_two(text);
    }
    // Frees a buffer from take.
    static void release(const char* text);

  private:
    static constexpr std::size_t kHeader = alignof(std::max_align_t);
    static std::size_t capacity_of(const char* text) {
        std::size_t capacity;
        std::memcpy(&capacity, text - kHeader, sizeof capacity);
        return capacity;
    }
    char* take_new(std::size_t size);
    void give_back_one_of_two(const char* text);

    char* spare_ = nullptr;
};

// Lets a set of strings be searched with a string_view, without a copy.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace ml
