/*
 * Prints tokens that come in prefix order, a function's argument count first, then its head, then
 * its arguments, without holding the whole expression. The stack keeps one frame for each function
 * still open. BeginPart puts the comma before a part, and EndPart counts the part off and closes
 * the functions it was the last part of. A symbol as head opens its bracket by itself. A wrong
 * argument count would put the closing brackets in the wrong place.
 */
#include "printers/input_form.h"

#include <charconv>

#include "printers/real_format.h"

namespace minikernel {

void WriteStringLiteral(TextWriter& out, std::string_view text, const CodePage& codePage) {
    static constexpr char hex[] = "0123456789abcdef";
    out.Write("\"");
    std::size_t runStart = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // A lead byte that ends the text would take the closing quote for its second byte.
        const bool loneLeadByte = byte >= 0x80 && at + 1 == text.size() && codePage.IsLeadByte(byte);
        if (byte >= 0x80 && !loneLeadByte) {
            // Skips a character as a whole: in some double-byte code pages the second byte can
            // equal a backslash, which must not be escaped.
            at += codePage.CharacterSize(text, at);
            continue;
        }
        const char* escape = nullptr;
        char hexEscape[4];
        switch (byte) {
            case '"': escape = "\\\""; break;
            case '\\': escape = "\\\\"; break;
            case '\n': escape = "\\n"; break;
            case '\t': escape = "\\t"; break;
            case '\r': escape = "\\r"; break;
            default:
                if (byte < 0x20 || byte == 0x7F || loneLeadByte) {
                    // Byte 0x07 becomes \.07, the high digit first.
                    hexEscape[0] = '\\';
                    hexEscape[1] = '.';
                    hexEscape[2] = hex[byte >> 4];
                    hexEscape[3] = hex[byte & 0xF];
                }
                break;
        }
        const bool hexEscaped = escape == nullptr && (byte < 0x20 || byte == 0x7F || loneLeadByte);
        if (escape == nullptr && !hexEscaped) {
            ++at;
            continue;
        }
        // Bytes that need no escape go out as one run up to here; the next run starts behind the
        // escaped byte.
        out.Write(text.substr(runStart, at - runStart));
        out.Write(hexEscaped ? std::string_view(hexEscape, 4) : std::string_view(escape));
        runStart = ++at;
    }
    out.Write(text.substr(runStart));
    out.Write("\"");
}

void InputFormPrinter::BeginPart() {
    if (stack_.empty()) {
        complete_ = false;
        return;
    }
    Frame& top = stack_.back();
    // A head takes no comma and leaves first set for the first argument.
    if (top.awaitingHead) {
        return;
    }
    if (!top.first) {
        out_.Write(", ");
    }
    top.first = false;
}

// In f[x][y], x closes the inner function, which is itself the head of the outer one, so the loop
// goes on to write the outer [ and stops there because y is still to come.
void InputFormPrinter::EndPart() {
    while (!stack_.empty()) {
        Frame& top = stack_.back();
        if (top.awaitingHead) {
            // A compound head has just ended.
            top.awaitingHead = false;
            out_.Write("[");
            if (top.argumentsToCome > 0) {
                return;
            }
            out_.Write("]");
        } else {
            if (--top.argumentsToCome > 0) {
                return;
            }
            out_.Write(top.isList ? "}" : "]");
        }
        stack_.pop_back();
    }
    complete_ = true;
}

void InputFormPrinter::Function(std::size_t argumentCount) {
    BeginPart();
    stack_.push_back({argumentCount, true, false, true});
}

void InputFormPrinter::Symbol(std::string_view name) {
    if (stack_.empty() || !stack_.back().awaitingHead) {
        BeginPart();
        out_.Write(name);
        EndPart();
        return;
    }
    Frame& top = stack_.back();
    top.awaitingHead = false;
    top.isList = name == "List";
    if (top.isList) {
        out_.Write("{");
    } else {
        out_.Write(name);
        out_.Write("[");
    }
    // Without arguments no later part would close this function, so it closes here and then counts
    // as a part of its parent.
    if (top.argumentsToCome == 0) {
        out_.Write(top.isList ? "}" : "]");
        stack_.pop_back();
        EndPart();
    }
}

void InputFormPrinter::String(std::string_view text) {
    BeginPart();
    WriteStringLiteral(out_, text, codePage_);
    EndPart();
}

void InputFormPrinter::Number(std::string_view text) {
    // A negative head needs parentheses: -5[x] reads as -(5[x]).
    const bool negativeHead = text.starts_with('-') && !stack_.empty() && stack_.back().awaitingHead;
    BeginPart();
    if (negativeHead) {
        out_.Write("(");
    }
    out_.Write(text);
    if (negativeHead) {
        out_.Write(")");
    }
    EndPart();
}

void InputFormPrinter::Integer(int64_t value) {
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    Number(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

void InputFormPrinter::Real(double value) {
    char text[realTextSize];
    Number(std::string_view(text, FormatRealInputForm(value, text)));
}

std::string InputFormText(const Expression& expression, const CodePage& codePage) {
    StringWriter text;
    InputFormPrinter printer(text, codePage);
    EmitExpression(expression, printer);
    return text.Text();
}

}  // namespace minikernel
