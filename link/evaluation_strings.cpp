#include "evaluation_strings.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "message_texts.h"

namespace {

constexpr std::size_t pieceSize = 64;

constexpr std::string_view assignments[] = {
#define VELDRIN_ASSIGNMENT(tag, text) "Veldrin::" #tag " = \"" text "\"",
    VELDRIN_MESSAGE_TEXTS(VELDRIN_ASSIGNMENT)
#undef VELDRIN_ASSIGNMENT
};

constexpr std::size_t PiecesOf(std::string_view text) {
    return (text.size() + pieceSize - 1) / pieceSize;
}

constexpr std::size_t StoredBytes() {
    std::size_t bytes = 0;
    for (std::string_view text : assignments) bytes += text.size() + PiecesOf(text);  // a NUL per piece
    return bytes;
}

constexpr std::size_t References() {
    std::size_t references = 1;  // the empty text that ends the list
    for (std::string_view text : assignments) references += PiecesOf(text) + 1;
    return references;
}

// The pieces, each followed by its NUL, laid out at compile time so the
// table stays constant data with no second copy of the texts to keep in step.
constexpr auto pieceBytes = [] {
    std::array<char, StoredBytes()> bytes{};
    std::size_t at = 0;
    for (std::string_view text : assignments) {
        for (std::size_t start = 0; start < text.size(); start += pieceSize) {
            for (char c : text.substr(start, pieceSize)) bytes[at++] = c;
            bytes[at++] = '\0';
        }
    }
    return bytes;
}();

constexpr auto pieceReferences = [] {
    std::array<const char*, References()> references{};
    std::size_t at = 0;
    std::size_t offset = 0;
    for (std::string_view text : assignments) {
        for (std::size_t start = 0; start < text.size(); start += pieceSize) {
            references[at++] = pieceBytes.data() + offset;
            offset += std::min(pieceSize, text.size() - start) + 1;
        }
        references[at++] = nullptr;
    }
    references[at] = nullptr;
    return references;
}();

}  // namespace

const char* const* const EvaluationStrings = pieceReferences.data();
