#include "printers/csv_form.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "printers/real_format.h"

namespace minikernel {

namespace {

// Whether every byte is below 0x80, eight at a time.
bool IsAscii(std::string_view text) {
    std::uint64_t high = 0;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, 8);
        high |= word;
    }
    for (; at < text.size(); ++at) {
        high |= static_cast<unsigned char>(text[at]);
    }
    return (high & 0x8080808080808080) == 0;
}

}  // namespace

void CsvFieldContentWriter::Put(std::string_view text) {
    // In ASCII every quote is a character of its own: each is found with memchr,
    // not by a walk through the characters (a text of 22 bytes with two quotes took
    // 380 instructions, now 270).
    if (IsAscii(text)) {
        std::size_t runStart = 0;
        for (std::size_t quote = text.find('"'); quote != std::string_view::npos; quote = text.find('"', runStart)) {
            out_.Write(text.substr(runStart, quote + 1 - runStart));
            out_.Write('"');
            runStart = quote + 1;
        }
        out_.Write(text.substr(runStart));
        return;
    }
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

namespace {

#if defined(__SSE2__)

// Whether any of the 16 bytes is a comma, a quote or a line end: four
// comparisons at once, where a table took a look-up and a test per byte.
bool HoldsQuotedCharacter(__m128i bytes) {
    const __m128i found = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
    return _mm_movemask_epi8(found) != 0;
}

// Longer fields, 16 bytes at a time, the last 16 overlapping the ones before.
bool HoldsQuotedCharacter(std::string_view value) {
    const char* at = value.data();
    const char* const last = at + value.size() - 16;
    for (; at < last; at += 16) {
        if (HoldsQuotedCharacter(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)))) {
            return true;
        }
    }
    return HoldsQuotedCharacter(_mm_loadu_si128(reinterpret_cast<const __m128i*>(last)));
}

#else

// The characters that make a field need quotes wherever they stand.
constexpr auto quotedCharacters = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {',', '"', '\r', '\n'}) {
        table[c] = true;
    }
    return table;
}();

bool HoldsQuotedCharacter(std::string_view value) {
    return std::any_of(value.begin(), value.end(),
                       [](char c) { return quotedCharacters[static_cast<unsigned char>(c)]; });
}

#endif

// Whether a field of 1 to 16 bytes, as two words, the second ending where the
// field ends (they overlap below 16 bytes), holds a character that needs quotes.
// Zero bytes above a word's own are none of those characters.
template <typename Head, typename Tail>
bool HoldsQuotedCharacter(std::string_view value, Head head, Tail tail) {
#if defined(__SSE2__)
    static_cast<void>(value);
    return HoldsQuotedCharacter(_mm_set_epi64x(static_cast<long long>(tail), static_cast<long long>(head)));
#else
    static_cast<void>(head);
    static_cast<void>(tail);
    return HoldsQuotedCharacter(value);
#endif
}

}  // namespace

// A text of up to 16 bytes, which most are, is read once, into two words, which
// are tested for the characters that need quotes, all at once, and written out
// as they are, after the comma: the texts of sasgen --bench data (1 to 42 bytes)
// take 60 instructions a field where a table look-up per byte and a copy apart
// took 100. Every other case leaves by a call that nothing follows, so that this
// saves and restores no registers, which took 14 instructions a field.
void CsvPrinter::WriteTextField(std::string_view text, bool afterComma) {
    const std::size_t size = text.size();
    if (size - 1 >= 16) {
        return WriteOtherTextField(text, afterComma);
    }
    const char* const from = text.data();
    if (from[0] == ' ' || from[size - 1] == ' ') {
        return WriteQuotedField(text, afterComma);
    }
    if (size >= 8) {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + size - 8, 8);
        return WriteShortTextField(text, afterComma, head, tail);
    }
    if (size >= 4) {
        std::uint32_t head = 0;
        std::uint32_t tail = 0;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + size - 4, 4);
        return WriteShortTextField(text, afterComma, head, tail);
    }
    // 1 to 3 bytes: the first two (or one twice), and the last.
    const auto head = static_cast<std::uint16_t>(static_cast<unsigned char>(from[0]) |
                                                 static_cast<unsigned char>(from[size / 2]) << 8);
    const auto tail = static_cast<std::uint8_t>(from[size - 1]);
    if (size == 3) {
        return WriteShortTextField(text, afterComma, head, tail);
    }
    return WriteShortTextField(text, afterComma, static_cast<std::uint8_t>(head), tail);
}

template <typename Head, typename Tail>
[[gnu::always_inline]] inline void CsvPrinter::WriteShortTextField(std::string_view text, bool afterComma, Head head,
                                                                   Tail tail) {
    if (HoldsQuotedCharacter(text, head, tail)) {
        return WriteQuotedField(text, afterComma);
    }
    if (!out_.HasRoom(1 + 16)) {
        return WriteTextAsItStands(text, afterComma);
    }
    char* to = out_.Room();
    to[0] = ',';
    const std::size_t comma = afterComma ? 1 : 0;
    to += comma;
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + text.size() - sizeof tail, &tail, sizeof tail);
    out_.Commit(comma + text.size());
}

// An empty text, or one of more than 16 bytes.
void CsvPrinter::WriteOtherTextField(std::string_view text, bool afterComma) {
#if defined(__SSE2__)
    // Up to 32 bytes as two registers, as shorter texts are as two words: 30
    // instructions fewer than the test of every 16 bytes and the writer's copy.
    const std::size_t size = text.size();
    if (size > 16 && size <= 32) {
        const char* const from = text.data();
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + size - 16));
        if (from[0] == ' ' || from[size - 1] == ' ' || HoldsQuotedCharacter(head) || HoldsQuotedCharacter(tail)) {
            return WriteQuotedField(text, afterComma);
        }
        if (!out_.HasRoom(1 + 32)) {
            return WriteTextAsItStands(text, afterComma);
        }
        char* to = out_.Room();
        to[0] = ',';
        const std::size_t comma = afterComma ? 1 : 0;
        to += comma;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), head);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + size - 16), tail);
        out_.Commit(comma + size);
        return;
    }
#endif
    if (text.empty() || text.front() == ' ' || text.back() == ' ' || HoldsQuotedCharacter(text)) {
        return WriteQuotedField(text, afterComma);
    }
    WriteTextAsItStands(text, afterComma);
}

void CsvPrinter::WriteTextAsItStands(std::string_view text, bool afterComma) {
    if (afterComma) {
        out_.Write(',');
    }
    out_.Write(text);
}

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

void CsvPrinter::WriteQuotedField(std::string_view value, bool afterComma) {
    if (afterComma) {
        out_.Write(',');
    }
    out_.Write('"');
    // Most fields are quoted for a comma and hold no quote: then there is nothing
    // to double, and the text goes out whole, not a character at a time (a field of
    // 26 bytes took 400 instructions).
    if (value.find('"') == std::string_view::npos) {
        out_.Write(value);
    } else {
        fieldText_.Write(value);
    }
    out_.Write('"');
}

void CsvPrinter::WriteIntegerField(int64_t value) {
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out_.Write(std::string_view(text, static_cast<std::size_t>(result.ptr - text)));
}

void CsvPrinter::WriteRealField(double value) {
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

void CsvPrinter::FunctionElsewhere(std::size_t argumentCount) {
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

void CsvPrinter::SymbolElsewhere(std::string_view name) {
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

void CsvPrinter::StringElsewhere(std::string_view text) {
    if (inputForm_) {
        inputForm_->String(text);
        AfterInputForm();
        return;
    }
    if (place_ == Place::Field || place_ == Place::Row) {
        AtomField([&] { WriteTextField(text, false); });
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

void CsvPrinter::RealElsewhere(double value) {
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
