// Prints a list of lists as CSV as its tokens arrive, one row per inner list,
// Missing[] as an empty field. Anything that is no table prints in InputForm
// (a field that is no atom, quoted; a result that is no list, as a line).
#pragma once

#include <optional>

#include "language/code_page.h"
#include "language/expression_sink.h"
#include "printers/input_form.h"
#include "printers/text_writer.h"

namespace minikernel {

// Writes what it is given as the inside of a quoted CSV field.
class CsvFieldContentWriter final : public TextWriter {
  public:
    CsvFieldContentWriter(TextWriter& out, const CodePage& codePage) : out_(out), codePage_(codePage) {}

  private:
    void Put(std::string_view text) override;
    TextWriter& out_;
    const CodePage& codePage_;
};

class CsvPrinter final : public ExpressionSink {
  public:
    CsvPrinter(TextWriter& out, const CodePage& codePage);

    void Function(std::size_t argumentCount) override;
    void Symbol(std::string_view name) override;
    void String(std::string_view text) override;
    void Integer(int64_t value) override;
    void Real(double value) override;

    bool Complete() const { return place_ == Place::Done; }
    // The result printed in InputForm, not as a table: it needs its own line end.
    bool PrintedAsLine() const { return printedAsLine_; }
    // Ends a row that was cut short, so what follows starts on a line of its own.
    void EndCutShort();
    // What ends the output where a part of the result has just ended: rows end
    // their own lines, a result printed as a line does not.
    std::string_view ClosingAtWholePart() const { return inputForm_ && inputFormPlace_ == Place::Result ? "\n" : ""; }

  private:
    enum class Place { Result, ResultHead, Row, RowHead, Field, FieldHead, Done };

    // An atom or the head of a function, at the current place.
    template <typename Token>
    void Atom(const Token& token, bool isListHead, bool isMissingHead);
    void StartInputForm(TextWriter& out, Place where);
    void AfterInputForm();
    void BeginField();
    void FieldDone();
    void RowDone();
    template <typename WriteField>
    void AtomField(const WriteField& writeField);
    void WriteStringField(std::string_view value);
    void WriteQuotedField(std::string_view value);
    void WriteIntegerField(int64_t value);
    void WriteRealField(double value);

    TextWriter& out_;
    const CodePage& codePage_;
    CsvFieldContentWriter fieldText_;
    std::optional<InputFormPrinter> inputForm_;
    Place inputFormPlace_ = Place::Result;
    Place place_ = Place::Result;
    std::size_t pendingCount_ = 0;
    std::size_t rowsToCome_ = 0;
    std::size_t fieldsToCome_ = 0;
    bool firstField_ = true;
    bool printedAsLine_ = false;
};

}  // namespace minikernel
