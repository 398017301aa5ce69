// The buffers of texts handed to a reader (MLGetString, MLGetSymbol).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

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
  char* take(std::size_t size);
  // Keeps the buffer for the next take (or frees it when a larger one is kept).
  void give_back(const char* text);
  // Frees a buffer from take.
  static void release(const char* text);

 private:
  char* spare_ = nullptr;
};

// Lets a set of strings be searched with a string_view, without a copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace ml
