// What a person needs beside a failure message: the path the call asked for,
// a hint where the path shows a common mistake, and the description that came
// with the message request.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "language/code_page.h"
#include "language/expression.h"

namespace minikernel {

// The lines that follow a message ("Veldrin::fileDNE: The file specified does
// not exist.") issued while a call with this path was served: the path and
// hints, for a message whose text speaks of the file or the path, and for a path
// that names a folder or a drive the drive map does not hold. onThisHost: the
// program names host files as this process does (not under Wine), so that the
// drives and the file the path names can be looked at here.
std::vector<std::string> PathNotes(std::string_view message, std::string_view path, const CodePage& codePage,
                                   bool onThisHost);

// The texts that a message request evaluated to beside the message's Null
// (Message[...]"detail" gives Times[Null, "detail"]), one line each.
std::vector<std::string> DetailNotes(const Expression& requestResult);

// text with its control characters written as the kernel writes them in a
// string, so that a terminal shows them instead of acting on them.
std::string Visible(std::string_view text);

}  // namespace minikernel
