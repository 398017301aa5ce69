/*
 * Turns the tokens of a result expression into text of a chosen form, or discards them while still
 * noting whether the result is $Failed. PrintResult drives a format through BeginResult, the
 * tokens and EndResult, and the printing formats hold a printer only between the first and last of
 * these. They keep marks into the OutputBuffer, so that a result that is stopped, or fails to go
 * out, can be taken back as far as the buffer or the file allows. Where the forms differ, member
 * specializations choose the behaviour at compile time.
 */
#include "printers/result_format.h"

#include "printers/csv_form.h"
#include "printers/input_form.h"
#include "printers/json_form.h"

namespace minikernel {
namespace {

// The shared frame of the printing formats: a Null result prints nothing,
// every other result ends its line, and an abandoned one leaves nothing, or
// whole parts that end as the form allows.
template <typename Printer>
class PrintingFormat final : public ResultFormat {
  public:
    PrintingFormat(OutputBuffer& out, const CodePage& codePage) : out_(out), codePage_(codePage) {}

    void BeginResult() override {
        start_ = out_.Here();
        lastWholePart_ = start_;
        wholeParts_ = 0;
        // A fresh printer per result carries no state over. The token methods dereference it
        // unchecked, so this must run before them.
        printer_.emplace(out_, codePage_);
        first_ = true;
        silent_ = false;
        failed_ = false;
    }

    void EndResult() override {
        // NeedsLineEnd may ask the printer, so it has to come before the reset below.
        if (!silent_ && NeedsLineEnd()) {
            out_.Write("\n");
        }
        // A failed write shows in WriteError only once the bytes are sent, hence the flush first.
        out_.Flush();
        if (out_.WriteError() != 0) {
            // A result that did not go out whole leaves nothing in a file that can be cut.
            out_.CutFileBackTo(start_);
        }
        printer_.reset();
    }

    void PartEnded() override {
        lastWholePart_ = out_.Here();
        ++wholeParts_;
    }

    CutResult AbandonResult() override {
        CutResult cut;
        // Rewinding works while nothing of this result has left the buffer; after that only a cut
        // of the file can remove it.
        if (!out_.RewindTo(start_) && !out_.CutFileBackTo(start_)) {
            cut.leftInOutput = true;
            cut.wholeParts = wholeParts_;
            // With start_ at 0 and 262,000 bytes already in a pipe, a part that ended at 270,000
            // is still buffered: what follows it is dropped and the closing text added. Had it
            // ended at 250,000, bytes after it are out, so the text is ended where it stands. With
            // no part ended, lastWholePart_ equals start_ and this fails too.
            if (out_.RewindTo(lastWholePart_)) {
                out_.Write(ClosingAtWholePart());
            } else {
                EndCutShort();
            }
        }
        // Read before the flush, since Here would count less after a failed write. It equals
        // start_ when everything was taken back.
        cut.endsAtByte = out_.Here();
        out_.Flush();
        printer_.reset();
        return cut;
    }

    void Function(std::size_t count) override {
        Start();
        printer_->Function(count);
    }
    void Symbol(std::string_view name) override {
        // Only the first token can silence a result; a Null further in is printed. Returning
        // before Start keeps the label out too.
        if (first_) {
            failed_ = name == "$Failed";
            if (name == "Null" || (failed_ && SilentOnFailure())) {
                first_ = false;
                silent_ = true;
                return;
            }
        }
        Start();
        printer_->Symbol(name);
    }
    void String(std::string_view text) override {
        Start();
        printer_->String(text);
    }
    void Integer(int64_t value) override {
        Start();
        printer_->Integer(value);
    }
    void Real(double value) override {
        Start();
        printer_->Real(value);
    }

  private:
    // Out of line, the label keeps the printer's inline fields free of its registers.
    void Start() {
        if (first_) [[unlikely]] {
            WriteLabel();
        }
    }
    [[gnu::noinline]] void WriteLabel() {
        first_ = false;
        // The label lands after start_, so taking the result back removes it as well.
        out_.Write(label_);
    }
    bool NeedsLineEnd() const;
    // A failed call leaves no line in the data.
    static constexpr bool SilentOnFailure();
    // What makes the output end well where a whole part of the outermost expression has just ended.
    std::string_view ClosingAtWholePart() const;
    void EndCutShort();

    OutputBuffer& out_;
    const CodePage& codePage_;
    std::optional<Printer> printer_;
    OutputBuffer::Mark start_{};
    OutputBuffer::Mark lastWholePart_{};
    std::size_t wholeParts_ = 0;
    bool first_ = true;
    bool silent_ = false;
};

// The specializations must stay above MakeResultFormat, which instantiates the class.
template <>
bool PrintingFormat<CsvPrinter>::NeedsLineEnd() const {
    return printer_->PrintedAsLine();
}

template <typename Printer>
bool PrintingFormat<Printer>::NeedsLineEnd() const {
    return true;
}

template <>
constexpr bool PrintingFormat<CsvPrinter>::SilentOnFailure() {
    return true;
}

template <typename Printer>
constexpr bool PrintingFormat<Printer>::SilentOnFailure() {
    return false;
}

template <>
std::string_view PrintingFormat<CsvPrinter>::ClosingAtWholePart() const {
    return printer_->ClosingAtWholePart();
}

template <>
std::string_view PrintingFormat<JsonPrinter>::ClosingAtWholePart() const {
    return printer_->ClosingAtWholePart();
}

template <typename Printer>
std::string_view PrintingFormat<Printer>::ClosingAtWholePart() const {
    return "\n";
}

template <>
void PrintingFormat<CsvPrinter>::EndCutShort() {
    printer_->EndCutShort();
}

template <>
void PrintingFormat<JsonPrinter>::EndCutShort() {
    printer_->EndCutShort();
}

// Of the printers used below, only InputFormPrinter gets this version: the line is ended, but the
// expression stays open.
template <typename Printer>
void PrintingFormat<Printer>::EndCutShort() {
    if (out_.Here() != start_) {
        out_.Write("\n");
    }
}

class DiscardingFormat final : public ResultFormat {
  public:
    void BeginResult() override {
        first_ = true;
        failed_ = false;
    }
    void EndResult() override {}
    void PartEnded() override {}
    CutResult AbandonResult() override { return {}; }
    bool NeedsFirstTokenOnly() const override { return true; }
    void Function(std::size_t) override { first_ = false; }
    void Symbol(std::string_view name) override {
        // Once Function has cleared first_, a $Failed among the arguments does not count as
        // failure.
        failed_ = first_ && name == "$Failed";
        first_ = false;
    }
    void String(std::string_view) override { first_ = false; }
    void Integer(int64_t) override { first_ = false; }
    void Real(double) override { first_ = false; }

  private:
    bool first_ = true;
};

}  // namespace

std::optional<Format> ParseFormat(std::string_view name) {
    if (name == "input") return Format::Input;
    if (name == "json") return Format::Json;
    if (name == "csv") return Format::Csv;
    if (name == "none") return Format::None;
    return std::nullopt;
}

// A printing format keeps references to out and codePage, so both must outlive it.
std::unique_ptr<ResultFormat> MakeResultFormat(Format format, OutputBuffer& out, const CodePage& codePage) {
    switch (format) {
        case Format::Input: return std::make_unique<PrintingFormat<InputFormPrinter>>(out, codePage);
        case Format::Json: return std::make_unique<PrintingFormat<JsonPrinter>>(out, codePage);
        case Format::Csv: return std::make_unique<PrintingFormat<CsvPrinter>>(out, codePage);
        case Format::None: return std::make_unique<DiscardingFormat>();
    }
    // Reached only by a value that no case names.
    return nullptr;
}

// AbandonResult is not called here: it takes the place of EndResult for a result given up midway.
void PrintResult(const Expression& expression, ResultFormat& format) {
    format.BeginResult();
    EmitExpression(expression, format);
    format.EndResult();
}

}  // namespace minikernel
