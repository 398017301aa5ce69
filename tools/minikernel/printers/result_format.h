// How results reach standard output: --format input, json, csv or none.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "language/code_page.h"
#include "language/expression_sink.h"
#include "printers/output_buffer.h"

namespace minikernel {

enum class Format { Input, Json, Csv, None };

std::optional<Format> ParseFormat(std::string_view name);

// What was left of an abandoned result.
struct CutResult {
    // Something of it stayed in the output: its line was ended, and, where the
    // form has them, its open brackets closed.
    bool leftInOutput = false;
    // Of the parts of its outermost expression, how many stayed whole.
    std::size_t wholeParts = 0;
    // The output's length after the cut, in bytes.
    std::uint64_t endsAtByte = 0;
};

// One result at a time: its tokens between BeginResult and EndResult, or
// AbandonResult when the rest of it will not come. Null prints nothing.
class ResultFormat : public ExpressionSink {
  public:
    virtual void BeginResult() = 0;
    // Ends the result's line. A result whose writing failed is cut out of a
    // regular file, as AbandonResult does.
    virtual void EndResult() = 0;
    // A part of the result's outermost expression has ended.
    virtual void PartEnded() = 0;
    // Takes back what was printed of the result: the unflushed part of the
    // buffer, or the whole of it from a regular file that only we write to.
    // What is already out elsewhere (a pipe, a terminal, a file opened for
    // appending) is cut back to the last whole part and ended, so that the
    // next output starts on a line of its own.
    virtual CutResult AbandonResult() = 0;
    // What takes the tokens of an answer that a call reads, between this one's
    // BeginResult and EndResult: the call takes Ctrl-C itself, so a format that
    // stops its printing on a press hands over the one it wraps, and each token
    // is spared a call.
    virtual ResultFormat& ForCallAnswer() { return *this; }
    // Whether only the first token of a result matters to this format: one that
    // prints nothing needs no more than that to know a result of $Failed.
    virtual bool NeedsFirstTokenOnly() const { return false; }

    // Written before every result that prints something, such as "Out[3]= ".
    void SetLabel(std::string label) { label_ = std::move(label); }
    // The last result was the symbol $Failed.
    bool Failed() const { return failed_; }

  protected:
    std::string label_;
    bool failed_ = false;
};

std::unique_ptr<ResultFormat> MakeResultFormat(Format format, OutputBuffer& out, const CodePage& codePage);

// Prints one whole expression as a result.
void PrintResult(const Expression& expression, ResultFormat& format);

}  // namespace minikernel
