#include "windows_path.h"

#include <unistd.h>

#include <cctype>
#include <climits>

#include "code_pages.h"
#include "win32_host.h"
#include "winnls.h"

namespace win32::files {
namespace {

bool IsDriveLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool IsDeviceForm(std::string_view path) {
    return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && (path[2] == '?' || path[2] == '.') &&
           (path.size() == 3 || IsSeparator(path[3]));
}

// Windows drops trailing dots and spaces from the last component only.
void TrimLastComponent(FullPath& full) {
    if (full.trailingSeparator || full.components.empty()) return;
    std::string& last = full.components.back();
    while (!last.empty() && (last.back() == '.' || last.back() == ' ')) last.pop_back();
    if (last.empty()) {
        full.components.pop_back();
        full.trailingSeparator = true;
    }
}

FullPath Appended(FullPath base, std::string_view relative) {
    if (base.kind == FullPath::Kind::Device) {
        // A directory outside every drive: nothing to normalise against.
        base.root += "\\" + std::string(relative);
        return base;
    }
    for (std::string_view part : Components(relative)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!base.components.empty()) base.components.pop_back();
            continue;
        }
        base.components.emplace_back(part);
    }
    base.trailingSeparator = EndsWithSeparator(relative);
    TrimLastComponent(base);
    return base;
}

FullPath DriveRoot(char letter) {
    return FullPath{FullPath::Kind::Drive, std::string{letter, ':'}, {}, false};
}

// \\server\share is the root; ".." stops there.
FullPath UncRoot(std::string_view afterSlashes) {
    const auto parts = Components(afterSlashes);
    FullPath full{FullPath::Kind::Unc, "\\\\", {}, EndsWithSeparator(afterSlashes)};
    if (parts.empty()) return full;
    full.root += parts[0];
    if (parts.size() == 1) return full;
    full.root += "\\" + std::string(parts[1]);
    const auto shareEnd = static_cast<std::size_t>(parts[1].data() + parts[1].size() - afterSlashes.data());
    return Appended(full, afterSlashes.substr(shareEnd));
}

}  // namespace

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

std::size_t NextCharacter(std::string_view text, std::size_t position) {
    const bool pair =
        position + 1 < text.size() && win32::nls::IsLeadByteIn(GetACP(), static_cast<BYTE>(text[position]));
    return position + (pair ? 2 : 1);
}

bool EndsWithSeparator(std::string_view text) {
    bool last = false;
    for (std::size_t i = 0; i < text.size(); i = NextCharacter(text, i)) last = IsSeparator(text[i]);
    return last;
}

std::vector<std::string_view> Components(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    std::size_t i = 0;
    for (; i < text.size(); i = NextCharacter(text, i)) {
        if (!IsSeparator(text[i])) continue;
        if (i > start) parts.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    if (text.size() > start) parts.push_back(text.substr(start));
    return parts;
}

std::string FullPath::Text() const {
    if (kind == Kind::Device) return root;
    std::string text = root;
    for (const auto& component : components) text += "\\" + component;
    if (kind == Kind::Drive && components.empty()) return text + "\\";
    if (trailingSeparator) text += "\\";
    return text;
}

FullPath CurrentDirectory() {
    char buffer[PATH_MAX];
    const std::string host = getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
    const std::string windows = WindowsPathOf(host);
    if (IsDeviceForm(windows)) return FullPath{FullPath::Kind::Device, windows, {}, false};
    return Appended(DriveRoot(windows[0]), std::string_view(windows).substr(3));
}

std::optional<FullPath> ResolveFullPath(std::string_view path) {
    if (path.empty()) return std::nullopt;
    if (IsDeviceForm(path)) return FullPath{FullPath::Kind::Device, std::string(path), {}, false};
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return UncRoot(path.substr(2));
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') {
        if (path.size() > 2 && IsSeparator(path[2])) return Appended(DriveRoot(path[0]), path.substr(3));
        // Drive-relative: the current directory when it is on that drive, else the drive's root.
        FullPath current = CurrentDirectory();
        const bool onThatDrive =
            current.kind == FullPath::Kind::Drive && std::toupper(static_cast<unsigned char>(current.DriveLetter())) ==
                                                         std::toupper(static_cast<unsigned char>(path[0]));
        return Appended(onThatDrive ? current : DriveRoot(path[0]), path.substr(2));
    }
    FullPath current = CurrentDirectory();
    if (IsSeparator(path[0])) {
        current.components.clear();
        if (current.kind == FullPath::Kind::Device)
            return FullPath{FullPath::Kind::Device, std::string(path), {}, false};
        return Appended(current, path.substr(1));
    }
    return Appended(current, path);
}

}  // namespace win32::files
