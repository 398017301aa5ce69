// Data set files through the Win32 file functions: the path is a Windows path
// in the ANSI code page, as the program's own texts are.
#include <windows.h>

#include "sas/format_error.h"
#include "source.h"

namespace sas::detail {
namespace {

// Call it before another Win32 call can replace the thread's last error. When the system has no
// message for the code, length is 0 and the text becomes "system error, code N".
std::string LastErrorText() {
    const DWORD code = GetLastError();
    char text[256] = "";
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        text, sizeof text, nullptr);
    // System messages end in a full stop and a line break, which would spoil the sentence this
    // text is put into.
    std::string words(text, length);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.')) words.pop_back();
    return (words.empty() ? "system error" : words) + ", code " + std::to_string(code);
}

// Owns the handle from construction on. Copying is deleted because two copies would close the same
// handle twice.
class FileSource final : public Source {
  public:
    FileSource(HANDLE file, std::uint64_t size, std::string displayName)
        : file_(file), size_(size), displayName_(std::move(displayName)) {}
    ~FileSource() override { CloseHandle(file_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::uint64_t Size() const override { return size_; }

    // Reads at an offset without moving a shared file position, as pread does.
    void Read(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        std::size_t done = 0;
        while (done < out.size()) {
            const std::uint64_t at = offset + done;
            // The offset travels in two 32-bit halves: 0x100000010 gives Offset 0x10 and
            // OffsetHigh 1.
            OVERLAPPED position{};
            position.Offset = static_cast<DWORD>(at);
            position.OffsetHigh = static_cast<DWORD>(at >> 32);
            const std::size_t left = out.size() - done;
            // ReadFile counts in a DWORD, so a large read goes in pieces of at most 1 GiB; a short
            // read just leads to another turn.
            const DWORD wanted = left < (1u << 30) ? static_cast<DWORD>(left) : (1u << 30);
            DWORD got = 0;
            const BOOL ok = ReadFile(file_, out.data() + done, wanted, &got, &position);
            // A read at the end of the file may succeed with 0 bytes or fail with
            // ERROR_HANDLE_EOF; both are reported as a short file. Without the test for 0 the loop
            // would never end.
            if (!ok || got == 0) {
                throw FormatError(displayName_ + ": cannot read " + std::to_string(out.size()) + " bytes at offset " +
                                  std::to_string(offset) + " (" +
                                  (ok || GetLastError() == ERROR_HANDLE_EOF ? "the file is shorter" : LastErrorText()) +
                                  ")");
            }
            done += got;
        }
    }

  private:
    HANDLE file_;
    std::uint64_t size_;
    std::string displayName_;
};

}  // namespace

std::unique_ptr<Source> OpenFileSource(const std::string& hostPath, const std::string& displayName) {
    const HANDLE file = CreateFileA(hostPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw FormatError(displayName + ": cannot open the file (" + LastErrorText() + ")");
    }
    LARGE_INTEGER size{};
    // Pipes and consoles open too, but have no fixed size or offsets to read at. No FileSource
    // owns the handle yet, so it is closed here before the throw.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
        CloseHandle(file);
        throw FormatError(displayName + ": not a regular file");
    }
    return std::make_unique<FileSource>(file, static_cast<std::uint64_t>(size.QuadPart), displayName);
}

}  // namespace sas::detail
