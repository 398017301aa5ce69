#include "text_pool.h"

#include <string>

#include "layout.h"
#include "sasgen/writer.h"

namespace sasgen {
namespace {

constexpr std::string_view kBlank8 = "        ";
constexpr std::string_view kRleMarker = "SASYZCRL";
constexpr std::string_view kCreatingStep = "DATASTEP";

std::size_t padded4(std::size_t n) {
    return (n + 3) & ~std::size_t{3};
}

}  // namespace

TextPool::TextPool(std::size_t max_block, bool compressed) : max_block_(max_block) {
    blocks_.emplace_back();
    // SAS keeps these 8-byte fields first; the marker tells readers which compression the rows use.
    if (compressed) creator_.compression = place(kRleMarker);
    creator_.first_blank = place(kBlank8);
    creator_.second_blank = place(kBlank8);
    creator_.step = place(kCreatingStep);
}

TextRef TextPool::add(std::string_view text, std::string_view what) {
    if (text.empty()) return {};
    if (padded4(text.size()) > max_block_) {
        throw WriteError(std::string(what) + ": text of " + std::to_string(text.size()) +
                         " bytes is longer than a column text block holds (" + std::to_string(max_block_) + ")");
    }
    if (padded4(blocks_.back().size() + text.size()) > max_block_) {
        if (blocks_.size() == 0xFFFF) throw WriteError(std::string(what) + ": too many column texts for one file");
        blocks_.emplace_back();
    }
    return place(text);
}

TextRef TextPool::place(std::string_view text) {
    std::vector<std::uint8_t>& block = blocks_.back();
    const TextRef ref{static_cast<std::uint16_t>(blocks_.size() - 1),
                      static_cast<std::uint16_t>(layout::kTextBlockStart + block.size()),
                      static_cast<std::uint16_t>(text.size())};
    block.insert(block.end(), text.begin(), text.end());
    block.resize(padded4(block.size()), 0);
    return ref;
}

}  // namespace sasgen
