#include "session/message_notes.h"

#include <array>

#include "printers/input_form.h"
#include "printers/text_writer.h"

namespace minikernel {
namespace {

constexpr std::array pathTags = {"fileDNE", "unrecognizedFileType", "unableToParsePath"};

// The letters after which a single backslash in a string literal makes a control character.
char EscapeLetter(char c) {
    switch (c) {
        case '\t': return 't';
        case '\n': return 'n';
        case '\r': return 'r';
        case '\b': return 'b';
        case '\f': return 'f';
        default: return 0;
    }
}

std::string Literal(std::string_view text, const CodePage& codePage) {
    StringWriter literal;
    WriteStringLiteral(literal, text, codePage);
    return literal.Text();
}

// The path as it was most likely meant, and why it was not so.
std::pair<std::string, std::string> MeantPath(std::string_view path, const CodePage& codePage) {
    std::string meant;
    const char* why = nullptr;
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t size = codePage.CharacterSize(path, at);
        if (const char letter = size == 1 ? EscapeLetter(path[at]) : 0) {
            meant += '\\';
            meant += letter;
            why = "a single backslash before t, n, r, b or f makes a control character; with each backslash doubled";
        } else if (size == 1 && path[at] == '/') {
            meant += '\\';
            why = why != nullptr ? why : "the separators are backslashes, doubled in a string";
        } else {
            meant.append(path.substr(at, size));
        }
        at += size;
    }
    if (path.starts_with('/')) {
        meant.insert(0, "Z:");
        why = "host paths are named from the drive Z: (the host's /), with backslashes doubled in a string";
    }
    return {meant, why != nullptr ? why : ""};
}

}  // namespace

std::vector<std::string> PathNotes(std::string_view tag, std::string_view path, const CodePage& codePage) {
    bool aboutThePath = false;
    for (const char* pathTag : pathTags) {
        aboutThePath = aboutThePath || tag == pathTag;
    }
    if (!aboutThePath) {
        return {};
    }
    std::vector<std::string> notes = {"  path: " + Literal(path, codePage)};
    const auto [meant, why] = MeantPath(path, codePage);
    if (!why.empty()) {
        notes.push_back("  hint: " + why + ": " + Literal(meant, codePage));
    }
    return notes;
}

std::vector<std::string> DetailNotes(const Expression& requestResult) {
    std::vector<std::string> notes;
    if (!requestResult.HasHead("Times")) {
        return notes;
    }
    for (std::size_t i = 0; i < requestResult.ArgumentCount(); ++i) {
        if (requestResult.Argument(i).Kind() == ExpressionKind::String) {
            notes.push_back("  " + Visible(requestResult.Argument(i).Text()));
        }
    }
    return notes;
}

std::string Visible(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string visible;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0x1B) {
            visible += "\\[RawEscape]";
        } else if (byte < 0x20 || byte == 0x7F) {
            visible += "\\.";
            visible += hex[byte >> 4];
            visible += hex[byte & 0xF];
        } else {
            visible += c;
        }
    }
    return visible;
}

}  // namespace minikernel
