#include "printers/result_format.h"

#include "printers/csv_form.h"
#include "printers/input_form.h"
#include "printers/json_form.h"

namespace minikernel {
namespace {

// The shared frame of the printing formats: a Null result prints nothing,
// every other result ends its line, and an abandoned one is taken back
// while it is still in the buffer.
template <typename Printer>
class PrintingFormat final : public ResultFormat {
  public:
    PrintingFormat(OutputBuffer& out, const CodePage& codePage) : out_(out), codePage_(codePage) {}

    void BeginResult() override {
        start_ = out_.Here();
        printer_.emplace(out_, codePage_);
        first_ = true;
        null_ = false;
    }

    void EndResult() override {
        if (!null_ && NeedsLineEnd()) {
            out_.Write("\n");
        }
        out_.Flush();
        printer_.reset();
    }

    void AbandonResult() override {
        if (!out_.RewindTo(start_)) {
            EndCutShort();
        }
        out_.Flush();
        printer_.reset();
    }

    void Function(std::size_t count) override {
        Start();
        printer_->Function(count);
    }
    void Symbol(std::string_view name) override {
        if (first_ && name == "Null") {
            first_ = false;
            null_ = true;
            return;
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
    void Start() { first_ = false; }
    bool NeedsLineEnd() const;
    void EndCutShort();

    OutputBuffer& out_;
    const CodePage& codePage_;
    std::optional<Printer> printer_;
    OutputBuffer::Mark start_{};
    bool first_ = true;
    bool null_ = false;
};

template <>
bool PrintingFormat<CsvPrinter>::NeedsLineEnd() const {
    return printer_->PrintedAsLine();
}

template <typename Printer>
bool PrintingFormat<Printer>::NeedsLineEnd() const {
    return true;
}

template <>
void PrintingFormat<CsvPrinter>::EndCutShort() {
    printer_->EndCutShort();
}

template <typename Printer>
void PrintingFormat<Printer>::EndCutShort() {
    if (out_.WrittenSince(start_)) {
        out_.Write("\n");
    }
}

class DiscardingFormat final : public ResultFormat {
  public:
    void BeginResult() override {}
    void EndResult() override {}
    void AbandonResult() override {}
    void Function(std::size_t) override {}
    void Symbol(std::string_view) override {}
    void String(std::string_view) override {}
    void Integer(int64_t) override {}
    void Real(double) override {}
};

}  // namespace

std::optional<Format> ParseFormat(std::string_view name) {
    if (name == "input") return Format::Input;
    if (name == "json") return Format::Json;
    if (name == "csv") return Format::Csv;
    if (name == "none") return Format::None;
    return std::nullopt;
}

std::unique_ptr<ResultFormat> MakeResultFormat(Format format, OutputBuffer& out, const CodePage& codePage) {
    switch (format) {
        case Format::Input: return std::make_unique<PrintingFormat<InputFormPrinter>>(out, codePage);
        case Format::Json: return std::make_unique<PrintingFormat<JsonPrinter>>(out, codePage);
        case Format::Csv: return std::make_unique<PrintingFormat<CsvPrinter>>(out, codePage);
        case Format::None: return std::make_unique<DiscardingFormat>();
    }
    return nullptr;
}

void PrintResult(const Expression& expression, ResultFormat& format) {
    format.BeginResult();
    EmitExpression(expression, format);
    format.EndResult();
}

}  // namespace minikernel
