#include "language/export.h"

#include <fcntl.h>
#include <unistd.h>
#include <cctype>
#include <memory>
#include <optional>
#include <string>

#include "language/ascii_case.h"
#include "printers/output_buffer.h"
#include "printers/result_format.h"
#include "win32_host.h"

namespace minikernel {
namespace {

std::optional<Format> FormatOfName(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string extension = AsciiLowered(path.substr(dot + 1));
    if (extension == "csv") return Format::Csv;
    if (extension == "json") return Format::Json;
    return std::nullopt;
}

// The host's path of a file that path names. A path on a drive (Z:\tmp\x.csv)
// goes through the platform's drive map, as the program's paths do; the file
// need not be there yet, so its folder is looked up and its name kept. Any
// other path is the host's already.
std::optional<std::string> HostPathOfFile(std::string_view path) {
    const bool onDrive =
        path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) != 0 && path[1] == ':' && path[2] == '\\';
    if (!onDrive) {
        return std::string(path);
    }
    const std::size_t lastSlash = path.rfind('\\');
    const std::optional<std::string> folder = win32::HostPathOf(path.substr(0, lastSlash == 2 ? 3 : lastSlash));
    if (!folder) {
        return std::nullopt;
    }
    const std::string_view name = path.substr(lastSlash + 1);
    return *folder + (folder->ends_with('/') ? "" : "/") + std::string(name);
}

}  // namespace

ExportOutcome ExportFile(std::string_view path, const Expression& expression, const CodePage& codePage) {
    const std::optional<Format> format = FormatOfName(path);
    if (!format) {
        return ExportOutcome::UnknownFormat;
    }
    const std::optional<std::string> hostPath = HostPathOfFile(path);
    const int fd = hostPath ? open(hostPath->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666) : -1;
    if (fd < 0) {
        return ExportOutcome::CannotOpen;
    }
    bool whole = false;
    {
        OutputBuffer out(fd);
        const std::unique_ptr<ResultFormat> writer = MakeResultFormat(*format, out, codePage);
        PrintResult(expression, *writer);
        out.Flush();
        whole = out.WriteError() == 0;
    }
    return close(fd) == 0 && whole ? ExportOutcome::Written : ExportOutcome::WriteFailed;
}

}  // namespace minikernel
