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

// Copies a text of a reader's usual size without a call to memcpy: two overlapping
// pieces of 8 or 4 bytes, or the bytes one by one.
inline void copy_short_text(char* to, const char* from, std::size_t size) {
  if (size >= 8 && size <= 16) {
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + size - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + size - 8, &tail, 8);
  } else if (size >= 4 && size < 8) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + size - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + size - 4, &tail, 4);
  } else if (size > 0 && size < 4) {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  } else {
    std::memcpy(to, from, size);
  }
}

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
    if (!spare_) spare_ = const_cast<char*>(text);
    else give_back_one_of_two(text);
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
