// Export["file.csv", expression] and Export["file.json", expression]: the
// expression written as --format csv or json writes it to standard output.
#pragma once

#include <string>
#include <string_view>

#include "language/code_page.h"
#include "language/expression.h"

namespace minikernel {

enum class ExportOutcome { Written, UnknownFormat, CannotOpen, WriteFailed };

// path is the host's, or one on a drive of the platform's drive map (Z: is the host's root).
ExportOutcome ExportFile(std::string_view path, const Expression& expression, const CodePage& codePage);

}  // namespace minikernel
