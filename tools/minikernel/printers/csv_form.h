// Prints a list of lists as CSV as its tokens arrive, one row per inner list,
// Missing[] as an empty field. Anything that is no table prints in InputForm
// (a field that is no atom, quoted; a result that is no list, as a line).
#pragma once

#include <cmath>
#include <optional>

#include "language/code_page.h"
#include "language/expression_sink.h"
#include "printers/input_form.h"
#include "printers/real_format.h"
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

    // The fields of a table, which are most tokens, are printed here, inline in
    // the result format that calls these, the rest out of line. A field's comma
    // goes into the room the field is written in, and the field's end is one
    // count down (with the label of the result written out of line, 12 M of the
    // kernel's 508 M instructions for 200,000 rows of sasgen --bench data). In a
    // field's place no InputForm is under way.
    void Function(std::size_t argumentCount) override {
        if (place_ == Place::Field) {
            BeginField();
            place_ = Place::FieldHead;
            pendingCount_ = argumentCount;
            return;
        }
        if (place_ == Place::Row) {
            place_ = Place::RowHead;
            pendingCount_ = argumentCount;
            return;
        }
        FunctionElsewhere(argumentCount);
    }
    void Symbol(std::string_view name) override {
        // A head's place stays while an InputForm of that part is under way.
        if (place_ == Place::FieldHead && pendingCount_ == 0 && !inputForm_ && name == "Missing") {
            FieldDone();
            return;
        }
        if (place_ == Place::RowHead && pendingCount_ > 0 && !inputForm_ && name == "List") {
            fieldsToCome_ = pendingCount_;
            firstField_ = true;
            place_ = Place::Field;
            return;
        }
        SymbolElsewhere(name);
    }
    void String(std::string_view text) override {
        if (place_ == Place::Field) {
            const bool afterComma = !firstField_;
            firstField_ = false;
            WriteTextField(text, afterComma);
            NextField();
            return;
        }
        StringElsewhere(text);
    }
    void Integer(int64_t value) override;
    void Real(double value) override {
        // The comma is kept before the number is written, and a finite number has
        // digits: after the call only this printer is needed, not the value, nor
        // the comma, which are not kept across it.
        if (place_ == Place::Field && std::isfinite(value) && out_.HasRoom(1 + realTextSize)) {
            *out_.Room() = ',';
            out_.Commit(firstField_ ? 0 : 1);
            firstField_ = false;
            out_.Commit(FormatRealNumber(value, out_.Room()));
            NextField();
            return;
        }
        RealElsewhere(value);
    }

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

    void FunctionElsewhere(std::size_t argumentCount);
    void SymbolElsewhere(std::string_view name);
    void StringElsewhere(std::string_view text);
    void RealElsewhere(double value);
    // An atom or the head of a function, at the current place.
    template <typename Token>
    void Atom(const Token& token, bool isListHead, bool isMissingHead);
    void StartInputForm(TextWriter& out, Place where);
    void AfterInputForm();
    void BeginField() {
        if (!firstField_) {
            out_.Write(',');
        }
        firstField_ = false;
    }
    // A field has ended, in the place of a field.
    void NextField() {
        if (--fieldsToCome_ == 0) {
            RowEnded();
        }
    }
    // A field has ended anywhere.
    void FieldDone() {
        place_ = Place::Field;
        NextField();
    }
    void RowEnded() {
        out_.Write('\n');
        RowDone();
    }
    void RowDone() { place_ = --rowsToCome_ > 0 ? Place::Row : Place::Done; }
    template <typename WriteField>
    void AtomField(const WriteField& writeField);
    // A text as a field, after a comma when afterComma: quoted when it needs it.
    // Nothing of the text is needed after the call, which spares the inline caller
    // 3 registers to save and restore.
    void WriteTextField(std::string_view text, bool afterComma);
    template <typename Head, typename Tail>
    void WriteShortTextField(std::string_view text, bool afterComma, Head head, Tail tail);
    void WriteOtherTextField(std::string_view text, bool afterComma);
    void WriteTextAsItStands(std::string_view text, bool afterComma);
    void WriteQuotedField(std::string_view value, bool afterComma);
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
