/*
 * Writes JSON while tokens arrive, choosing the form of a function only when its head comes: List
 * opens an array, Missing without arguments is null, and other heads hand the function to an
 * InputFormPrinter. While that printer is active it takes the tokens, and its text is escaped on
 * the way out. A frame on the stack is either an open array or, at the top only, a function
 * waiting for its head.
 */
#include "printers/json_form.h"

#include <charconv>

#include "printers/real_format.h"

namespace minikernel {
namespace {

void WriteJsonEscaped(TextWriter& out, std::string_view text, const CodePage& codePage) {
    static constexpr char hex[] = "0123456789abcdef";
    std::size_t runStart = 0;
    std::size_t at = 0;
    std::string utf8;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80) {
            out.Write(text.substr(runStart, at - runStart));
            // Converts a run of non-ASCII characters in one go. Stepping by character size keeps a
            // second byte below 0x80 in the run instead of reading it as a quote or backslash.
            std::size_t end = at;
            while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) {
                end += codePage.CharacterSize(text, end);
            }
            utf8.clear();
            codePage.AppendUtf8(text.substr(at, end - at), utf8);
            out.Write(utf8);
            runStart = at = end;
            continue;
        }
        if (byte >= 0x20 && byte != '"' && byte != '\\') {
            ++at;
            continue;
        }
        out.Write(text.substr(runStart, at - runStart));
        switch (byte) {
            case '"': out.Write("\\\""); break;
            case '\\': out.Write("\\\\"); break;
            case '\n': out.Write("\\n"); break;
            case '\t': out.Write("\\t"); break;
            case '\r': out.Write("\\r"); break;
            default: {
                const char escape[6] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xF]};
                out.Write(std::string_view(escape, 6));
            }
        }
        runStart = ++at;
    }
    out.Write(text.substr(runStart));
}

}  // namespace

void WriteJsonString(TextWriter& out, std::string_view text, const CodePage& codePage) {
    out.Write("\"");
    WriteJsonEscaped(out, text, codePage);
    out.Write("\"");
}

// Each call is converted on its own, so a double-byte character must arrive whole in one call.
void JsonStringContentWriter::Put(std::string_view text) {
    WriteJsonEscaped(out_, text, codePage_);
}

JsonPrinter::JsonPrinter(TextWriter& out, const CodePage& codePage)
    : out_(out), codePage_(codePage), expressionText_(out, codePage) {}

// Runs at the Function token, before the head is known, so an array, null or expression object has
// its comma by the time it is written. Callers rule out a top frame that awaits its head.
void JsonPrinter::BeginValue() {
    if (stack_.empty()) {
        complete_ = false;
        return;
    }
    Frame& top = stack_.back();
    if (!top.first) {
        out_.Write(",");
    }
    top.first = false;
}

// After the 2 in {{1,2}} the inner count reaches 0 and its ] is written; the closed array then
// counts as one element of the outer one, which closes too. Empty arrays must be popped before
// this call, or the unsigned count would wrap.
void JsonPrinter::EndValue() {
    while (!stack_.empty()) {
        if (--stack_.back().elementsToCome > 0) {
            return;
        }
        out_.Write("]");
        stack_.pop_back();
    }
    complete_ = true;
}

void JsonPrinter::StartExpressionObject() {
    // This frame has used up the Function token, so its count is saved before the pop and replayed
    // to the new printer, which keeps its own nesting.
    const std::size_t argumentCount = stack_.back().elementsToCome;
    stack_.pop_back();
    out_.Write("{\"expr\":\"");
    expression_.emplace(expressionText_, codePage_);
    expression_->Function(argumentCount);
}

bool JsonPrinter::ForwardedToExpression() {
    if (!expression_ || !expression_->Complete()) {
        return expression_.has_value();
    }
    out_.Write("\"}");
    expression_.reset();
    EndValue();
    return true;
}

// Cut after the 2 of {1, f[2, 3]}, the output is [1,{"expr":"f[2"}]: the InputForm text stays
// unfinished, but the JSON around it is closed.
void JsonPrinter::EndCutShort() {
    if (expression_) {
        out_.Write("\"}");
        expression_.reset();
    }
    while (!stack_.empty()) {
        // A value whose head has not come yet still fills its place.
        out_.Write(stack_.back().awaitingHead ? "null" : "]");
        stack_.pop_back();
    }
    out_.Write("\n");
}

void JsonPrinter::Function(std::size_t argumentCount) {
    if (expression_) {
        expression_->Function(argumentCount);
        ForwardedToExpression();
        return;
    }
    if (!stack_.empty() && stack_.back().awaitingHead) {
        StartExpressionObject();
        expression_->Function(argumentCount);
        return;
    }
    BeginValue();
    stack_.push_back({argumentCount, true, true});
}

void JsonPrinter::Symbol(std::string_view name) {
    if (expression_) {
        expression_->Symbol(name);
        ForwardedToExpression();
        return;
    }
    if (stack_.empty() || !stack_.back().awaitingHead) {
        BeginValue();
        out_.Write("{\"expr\":");
        WriteJsonString(out_, name, codePage_);
        out_.Write("}");
        EndValue();
        return;
    }
    Frame& top = stack_.back();
    if (name == "List") {
        top.awaitingHead = false;
        out_.Write("[");
        if (top.elementsToCome == 0) {
            out_.Write("]");
            stack_.pop_back();
            EndValue();
        }
    } else if (name == "Missing" && top.elementsToCome == 0) {
        stack_.pop_back();
        out_.Write("null");
        EndValue();
    } else {
        StartExpressionObject();
        expression_->Symbol(name);
        // With no arguments, as in f[], the head already completes the expression.
        ForwardedToExpression();
    }
}

void JsonPrinter::String(std::string_view text) {
    if (expression_) {
        expression_->String(text);
        ForwardedToExpression();
        return;
    }
    if (!stack_.empty() && stack_.back().awaitingHead) {
        StartExpressionObject();
        expression_->String(text);
        return;
    }
    BeginValue();
    WriteJsonString(out_, text, codePage_);
    EndValue();
}

void JsonPrinter::Integer(int64_t value) {
    if (expression_) {
        expression_->Integer(value);
        ForwardedToExpression();
        return;
    }
    if (!stack_.empty() && stack_.back().awaitingHead) {
        StartExpressionObject();
        expression_->Integer(value);
        return;
    }
    BeginValue();
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out_.Write(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
    EndValue();
}

void JsonPrinter::Real(double value) {
    if (expression_) {
        expression_->Real(value);
        ForwardedToExpression();
        return;
    }
    if (!stack_.empty() && stack_.back().awaitingHead) {
        StartExpressionObject();
        expression_->Real(value);
        return;
    }
    BeginValue();
    // Formats straight into the writer's room if there is some. At size 0 nothing is committed,
    // and the code below falls back to InputForm.
    if (char* room = out_.Reserve(realTextSize)) {
        if (const std::size_t size = FormatRealNumber(value, room)) {
            out_.Commit(size);
            EndValue();
            return;
        }
    }
    char text[realTextSize];
    std::size_t size = FormatRealNumber(value, text);
    if (size > 0) {
        out_.Write(std::string_view(text, size));
    } else {
        size = FormatRealInputForm(value, text);
        // The text goes out unescaped, so the InputForm of a real must hold no quote, backslash or
        // control character.
        out_.Write("{\"expr\":\"");
        out_.Write(std::string_view(text, size));
        out_.Write("\"}");
    }
    EndValue();
}

}  // namespace minikernel
