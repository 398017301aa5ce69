// How results reach standard output: --format input, json, csv or none.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "language/code_page.h"
#include "language/expression_sink.h"
#include "printers/output_buffer.h"

namespace minikernel {

enum class Format { Input, Json, Csv, None };

std::optional<Format> ParseFormat(std::string_view name);

// One result at a time: its tokens between BeginResult and EndResult, or
// AbandonResult when the rest of it will not come. Null prints nothing.
class ResultFormat : public ExpressionSink {
  public:
    virtual void BeginResult() = 0;
    virtual void EndResult() = 0;
    // Takes back what is still unprinted of the result; what is already out
    // is ended so that the next output starts on a line of its own.
    virtual void AbandonResult() = 0;
};

std::unique_ptr<ResultFormat> MakeResultFormat(Format format, OutputBuffer& out, const CodePage& codePage);

// Prints one whole expression as a result.
void PrintResult(const Expression& expression, ResultFormat& format);

}  // namespace minikernel
