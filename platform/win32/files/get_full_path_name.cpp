// GetFullPathNameA: a path made full against the current directory; a string operation.
#include <cstring>

#include "fileapi.h"
#include "windows_path.h"
#include "winerror.h"

namespace {
constexpr std::size_t kLongestPath = 32767;  // what any Windows path can hold
}

extern "C" DWORD GetFullPathNameA(LPCSTR fileName, DWORD bufferLength, LPSTR buffer, LPSTR* filePart) {
    if (fileName == nullptr || *fileName == '\0') {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    const auto full = win32::files::ResolveFullPath(fileName);
    const std::string text = full->Text();
    if (text.size() >= kLongestPath) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    if (buffer == nullptr || text.size() >= bufferLength) return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    if (filePart != nullptr) {
        const bool named =
            full->kind != win32::files::FullPath::Kind::Device && !full->trailingSeparator && !full->components.empty();
        *filePart = named ? buffer + text.size() - full->components.back().size() : nullptr;
    }
    return static_cast<DWORD>(text.size());
}
