#include "session/message_notes.h"

#include <cctype>
#include <optional>
#include <tuple>

#include "fileapi.h"
#include "printers/input_form.h"
#include "printers/text_writer.h"
#include "win32_host.h"
#include "winerror.h"

namespace minikernel {
namespace {

// Whether a message speaks of the file or the path the call named, by its text
// ("Veldrin::fileDNE: The file specified does not exist."): those are the
// messages a person answers by looking at the path.
bool SpeaksOfThePath(std::string_view message) {
    const std::size_t textAt = message.find(": ");
    if (textAt == std::string_view::npos) {
        return false;
    }
    std::string word;
    for (const char c : message.substr(textAt + 2)) {
        if (std::isalpha(static_cast<unsigned char>(c)) != 0) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            continue;
        }
        if (word == "file" || word == "path") {
            return true;
        }
        word.clear();
    }
    return word == "file" || word == "path";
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

// For a host path: its Windows form through the platform's drive map, and the
// drive that names it; empty when no drive holds it.
std::pair<std::string, std::string> WindowsFormOfHostPath(std::string_view path) {
    const std::string windows = win32::WindowsPathOf(path);
    if (windows.size() < 2 || windows[1] != ':') {
        return {};
    }
    const std::optional<std::string> folder = win32::HostPathOf(windows.substr(0, 2) + "\\");
    return {windows, "host paths are named from the drive " + windows.substr(0, 2) +
                         (folder ? " (the host's " + *folder + ")" : "") + ", with backslashes doubled in a string"};
}

// The path as it was most likely meant, and why it was not so.
std::pair<std::string, std::string> MeantPath(std::string_view path, const CodePage& codePage) {
    std::string why;
    std::string windows;
    if (path.starts_with('/')) {
        std::tie(windows, why) = WindowsFormOfHostPath(path);
    }
    const std::string_view written = windows.empty() ? path : std::string_view(windows);
    std::string meant;
    for (std::size_t at = 0; at < written.size();) {
        const std::size_t size = codePage.CharacterSize(written, at);
        if (const char letter = size == 1 ? EscapeLetter(written[at]) : 0) {
            meant += '\\';
            meant += letter;
            why = why.empty() ? "a single backslash before t, n, r, b or f makes a control character; with each "
                                "backslash doubled"
                              : why;
        } else if (size == 1 && written[at] == '/') {
            meant += '\\';
            why = why.empty() ? "the separators are backslashes, doubled in a string" : why;
        } else {
            meant.append(written.substr(at, size));
        }
        at += size;
    }
    return {meant, why};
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

std::vector<std::string> PathNotes(std::string_view message, std::string_view path, const CodePage& codePage,
                                   bool onThisHost) {
    std::vector<std::string> hints;
    if (onThisHost) {
        if (NamesAFolder(path)) {
            hints.push_back("the path names a folder; a data set is a file");
        }
        if (std::string drive = UnmappedDriveHint(path); !drive.empty()) {
            hints.push_back(std::move(drive));
        }
    }
    const bool ofThePath = SpeaksOfThePath(message);
    if (ofThePath) {
        const auto [meant, why] = MeantPath(path, codePage);
        if (!why.empty()) {
            hints.push_back(why + ": " + Literal(meant, codePage));
        } else if (IsBareName(path)) {
            hints.push_back("the path needs a backslash; for a file in the current folder: " +
                            Literal(".\\" + std::string(path), codePage));
        }
    }
    if (!ofThePath && hints.empty()) {
        return {};
    }
    std::vector<std::string> notes = {"  path: " + Literal(path, codePage)};
    for (const std::string& hint : hints) {
        notes.push_back("  hint: " + hint);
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
