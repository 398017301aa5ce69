#include "language/export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <memory>
#include <optional>

#include "printers/output_buffer.h"
#include "printers/result_format.h"

namespace minikernel {
namespace {

std::optional<Format> FormatOfName(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    std::string extension(path.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c | 0x20); });
    if (extension == "csv") return Format::Csv;
    if (extension == "json") return Format::Json;
    return std::nullopt;
}

}  // namespace

std::string HostPath(std::string_view path) {
    if (path.size() < 3 || (path[0] != 'Z' && path[0] != 'z') || path[1] != ':' || path[2] != '\\') {
        return std::string(path);
    }
    std::string host(path.substr(2));
    std::replace(host.begin(), host.end(), '\\', '/');
    return host;
}

ExportOutcome ExportFile(std::string_view path, const Expression& expression, const CodePage& codePage) {
    const std::optional<Format> format = FormatOfName(path);
    if (!format) {
        return ExportOutcome::UnknownFormat;
    }
    const int fd = open(HostPath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return ExportOutcome::CannotOpen;
    }
    OutputBuffer::Mark written = 0;
    {
        OutputBuffer out(fd);
        const std::unique_ptr<ResultFormat> writer = MakeResultFormat(*format, out, codePage);
        PrintResult(expression, *writer);
        out.Flush();
        written = out.Here();
    }
    // A full disk shows as a file shorter than what was written to it.
    struct stat status {};
    const bool whole = fstat(fd, &status) == 0 && static_cast<OutputBuffer::Mark>(status.st_size) == written;
    return close(fd) == 0 && whole ? ExportOutcome::Written : ExportOutcome::WriteFailed;
}

}  // namespace minikernel
