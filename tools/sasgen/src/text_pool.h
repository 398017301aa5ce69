// Collects column names, formats and labels into column text blocks; others refer to them by reference.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace sasgen {

struct TextRef {
    std::uint16_t index = 0;   // which column text subheader
    std::uint16_t offset = 0;  // from the end of that subheader's signature
    std::uint16_t length = 0;
};

// The texts every first block starts with: the compression marker (compressed files only),
// two blank creator fields and the creating step, referred to from the row size subheader.
struct CreatorRefs {
    TextRef compression, first_blank, second_blank, step;
};

class TextPool {
  public:
    // max_block bounds one block's text bytes, so that each subheader fits a page.
    TextPool(std::size_t max_block, bool compressed);

    // An empty text needs no room and refers to nothing.
    TextRef add(std::string_view text, std::string_view what);

    const std::vector<std::vector<std::uint8_t>>& blocks() const { return blocks_; }
    const CreatorRefs& creator() const { return creator_; }

  private:
    TextRef place(std::string_view text);

    std::size_t max_block_;
    std::vector<std::vector<std::uint8_t>> blocks_;
    CreatorRefs creator_;
};

}  // namespace sasgen
