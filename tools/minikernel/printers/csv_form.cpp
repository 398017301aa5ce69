#include "printers/csv_form.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "printers/real_format.h"

namespace minikernel {

void CsvFieldContentWriter::Put(std::string_view text) {
    std::size_t runStart = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t size = codePage_.CharacterSize(text, at);
        if (size == 1 && text[at] == '"') {
            out_.Write(text.substr(runStart, at + 1 - runStart));
            out_.Write("\"");
            runStart = at + 1;
        }
        at += size;
    }
    out_.Write(text.substr(runStart));
}

CsvPrinter::CsvPrinter(TextWriter& out, const CodePage& codePage)
    : out_(out), codePage_(codePage), fieldText_(out, codePage) {}

void CsvPrinter::StartInputForm(TextWriter& out, Place where) {
    inputFormPlace_ = where;
    if (where != Place::Result) {
        out_.Write("\"");
    }
    inputForm_.emplace(out, codePage_);
}

void CsvPrinter::AfterInputForm() {
    if (!inputForm_->Complete()) {
        return;
    }
    inputForm_.reset();
    switch (inputFormPlace_) {
        case Place::Result:
            printedAsLine_ = true;
            place_ = Place::Done;
            break;
        case Place::Row:
            out_.Write("\"\n");
            RowDone();
            break;
        default:
            out_.Write("\"");
            FieldDone();
            break;
    }
}

inline void CsvPrinter::BeginField() {
    if (!firstField_) {
        out_.Write(',');
    }
    firstField_ = false;
}

inline void CsvPrinter::FieldDone() {
    if (--fieldsToCome_ > 0) {
        place_ = Place::Field;
        return;
    }
    out_.Write('\n');
    RowDone();
}

inline void CsvPrinter::RowDone() {
    place_ = --rowsToCome_ > 0 ? Place::Row : Place::Done;
}

void CsvPrinter::EndCutShort() {
    if (inputForm_ && inputFormPlace_ != Place::Result) {
        out_.Write("\"");
    }
    inputForm_.reset();
    if (place_ == Place::Field || place_ == Place::FieldHead || inputFormPlace_ == Place::Row ||
        place_ == Place::Result) {
        out_.Write("\n");
    }
    place_ = Place::Done;
}

template <typename WriteField>
void CsvPrinter::AtomField(const WriteField& writeField) {
    if (place_ == Place::Row) {
        // A row that is one atom: a row of one field.
        writeField();
        out_.Write('\n');
        RowDone();
        return;
    }
    BeginField();
    writeField();
    FieldDone();
}

namespace {

// The characters that make a field need quotes wherever they stand.
constexpr auto quotedCharacters = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {',', '"', '\r', '\n'}) {
        table[c] = true;
    }
    return table;
}();

}  // namespace

inline void CsvPrinter::WriteStringField(std::string_view value) {
    const bool special =
        std::any_of(value.begin(), value.end(), [](char c) { return quotedCharacters[static_cast<unsigned char>(c)]; });
    const bool quoted = value.empty() || special || value.front() == ' ' || value.back() == ' ';
    if (!quoted) {
        out_.Write(value);
        return;
    }
    WriteQuotedField(value);
}

void CsvPrinter::WriteQuotedField(std::string_view value) {
    out_.Write('"');
    fieldText_.Write(value);
    out_.Write('"');
}

void CsvPrinter::WriteIntegerField(int64_t value) {
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out_.Write(std::string_view(text, static_cast<std::size_t>(result.ptr - text)));
}

inline void CsvPrinter::WriteRealField(double value) {
    if (char* room = out_.Reserve(realTextSize)) {
        if (const std::size_t size = FormatRealNumber(value, room)) {
            out_.Commit(size);
            return;
        }
    }
    char text[realTextSize];
    std::size_t size = FormatRealNumber(value, text);
    if (size == 0) {
        size = FormatRealInputForm(value, text);
    }
    out_.Write(std::string_view(text, size));
}

template <typename Token>
void CsvPrinter::Atom(const Token& token, bool isListHead, bool isMissingHead) {
    switch (place_) {
        case Place::Result:
            StartInputForm(out_, Place::Result);
            token(*inputForm_);
            AfterInputForm();
            return;
        case Place::ResultHead:
            if (isListHead) {
                rowsToCome_ = pendingCount_;
                place_ = rowsToCome_ > 0 ? Place::Row : Place::Done;
                return;
            }
            StartInputForm(out_, Place::Result);
            inputForm_->Function(pendingCount_);
            token(*inputForm_);
            AfterInputForm();
            return;
        case Place::Row:
        case Place::Field:
            // Atoms there take the direct path; see the token functions.
            return;
        case Place::RowHead:
            if (isListHead) {
                fieldsToCome_ = pendingCount_;
                firstField_ = true;
                if (fieldsToCome_ == 0) {
                    out_.Write("\n");
                    RowDone();
                } else {
                    place_ = Place::Field;
                }
                return;
            }
            StartInputForm(fieldText_, Place::Row);
            inputForm_->Function(pendingCount_);
            token(*inputForm_);
            AfterInputForm();
            return;
        case Place::FieldHead:
            if (isMissingHead && pendingCount_ == 0) {
                FieldDone();
                return;
            }
            StartInputForm(fieldText_, Place::Field);
            inputForm_->Function(pendingCount_);
            token(*inputForm_);
            AfterInputForm();
            return;
        case Place::Done: return;
    }
}

void CsvPrinter::Function(std::size_t argumentCount) {
    if (inputForm_) {
        inputForm_->Function(argumentCount);
        return;
    }
    switch (place_) {
        case Place::Result: place_ = Place::ResultHead; break;
        case Place::Row: place_ = Place::RowHead; break;
        case Place::Field:
            BeginField();
            place_ = Place::FieldHead;
            break;
        case Place::ResultHead:
            StartInputForm(out_, Place::Result);
            inputForm_->Function(pendingCount_);
            break;
        case Place::RowHead:
            StartInputForm(fieldText_, Place::Row);
            inputForm_->Function(pendingCount_);
            break;
        case Place::FieldHead:
            StartInputForm(fieldText_, Place::Field);
            inputForm_->Function(pendingCount_);
            break;
        case Place::Done: return;
    }
    if (inputForm_) {
        inputForm_->Function(argumentCount);
    } else {
        pendingCount_ = argumentCount;
    }
}

void CsvPrinter::Symbol(std::string_view name) {
    if (inputForm_) {
        inputForm_->Symbol(name);
        AfterInputForm();
        return;
    }
    if (place_ == Place::Field || place_ == Place::Row) {
        AtomField([&] { out_.Write(name); });
        return;
    }
    Atom([name](ExpressionSink& sink) { sink.Symbol(name); }, name == "List", name == "Missing");
}

void CsvPrinter::String(std::string_view text) {
    if (inputForm_) {
        inputForm_->String(text);
        AfterInputForm();
        return;
    }
    if (place_ == Place::Field || place_ == Place::Row) {
        AtomField([&] { WriteStringField(text); });
        return;
    }
    Atom([text](ExpressionSink& sink) { sink.String(text); }, false, false);
}

void CsvPrinter::Integer(int64_t value) {
    if (inputForm_) {
        inputForm_->Integer(value);
        AfterInputForm();
        return;
    }
    if (place_ == Place::Field || place_ == Place::Row) {
        AtomField([&] { WriteIntegerField(value); });
        return;
    }
    Atom([value](ExpressionSink& sink) { sink.Integer(value); }, false, false);
}

void CsvPrinter::Real(double value) {
    if (inputForm_) {
        inputForm_->Real(value);
        AfterInputForm();
        return;
    }
    if (place_ == Place::Field || place_ == Place::Row) {
        AtomField([&] { WriteRealField(value); });
        return;
    }
    Atom([value](ExpressionSink& sink) { sink.Real(value); }, false, false);
}

}  // namespace minikernel
