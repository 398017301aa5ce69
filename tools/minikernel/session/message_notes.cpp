#include "session/message_notes.h"

#include <array>

#include "fileapi.h"
#include "printers/input_form.h"
#include "printers/text_writer.h"
#include "winerror.h"

namespace minikernel {
namespace {

constexpr std::array pathTags = {"fileDNE", "unrecognizedFileType", "unableToParsePath"};
// The messages of a path that passed the checks, but that the provider could not open.
constexpr std::array openTags = {"unableToConnect", "unableToOpenSASDS"};

template <std::size_t n>
bool OneOf(std::string_view tag, const std::array<const char*, n>& tags) {
    for (const char* each : tags) {
        if (tag == each) return true;
    }
    return false;
}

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

// A name with no separator, drive or control character: a file in the current
// folder, which the program names only with a backslash.
bool IsBareName(std::string_view path) {
    for (const char c : path) {
        if (c == '\\' || c == '/' || c == ':' || EscapeLetter(c) != 0) return false;
    }
    return !path.empty();
}

bool DriveIsMapped(char letter) {
    const char root[] = {letter, ':', '\\', '\0'};
    return GetVolumeInformationA(root, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0) != 0 ||
           GetLastError() != ERROR_PATH_NOT_FOUND;
}

// For a path on a drive that is not mapped: which ones are, and how to map it.
std::string UnmappedDriveHint(std::string_view path) {
    if (path.size() < 2 || path[1] != ':') {
        return {};
    }
    const char letter = path[0] >= 'a' && path[0] <= 'z' ? static_cast<char>(path[0] - 'a' + 'A') : path[0];
    if (letter < 'A' || letter > 'Z' || DriveIsMapped(letter)) {
        return {};
    }
    std::string mapped;
    for (char each = 'A'; each <= 'Z'; ++each) {
        if (DriveIsMapped(each)) {
            mapped += (mapped.empty() ? "" : ", ") + std::string(1, each) + ":";
        }
    }
    return std::string("the drive ") + letter + ": is not mapped (" + (mapped.empty() ? "none is" : "only " + mapped) +
           "); VELDRIN_DRIVES=\"" + letter + "=/host/folder\" maps it, see docs/paths.md";
}

bool NamesAFolder(std::string_view path) {
    WIN32_FIND_DATAA found{};
    const std::string name(path);
    const HANDLE search = FindFirstFileA(name.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    FindClose(search);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::vector<std::string> PathNotes(std::string_view tag, std::string_view path, const CodePage& codePage,
                                   bool onThisHost) {
    if (OneOf(tag, openTags)) {
        if (!onThisHost || !NamesAFolder(path)) {
            return {};
        }
        return {"  path: " + Literal(path, codePage), "  hint: the path names a folder; a data set is a file"};
    }
    if (!OneOf(tag, pathTags)) {
        return {};
    }
    std::vector<std::string> notes = {"  path: " + Literal(path, codePage)};
    if (tag == "fileDNE" && onThisHost) {
        const std::string drive = UnmappedDriveHint(path);
        if (!drive.empty()) {
            notes.push_back("  hint: " + drive);
        }
    }
    const auto [meant, why] = MeantPath(path, codePage);
    if (!why.empty()) {
        notes.push_back("  hint: " + why + ": " + Literal(meant, codePage));
    } else if (tag == "unableToParsePath" && IsBareName(path)) {
        notes.push_back("  hint: the path needs a backslash; for a file in the current folder: " +
                        Literal(".\\" + std::string(path), codePage));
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
