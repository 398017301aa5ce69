// Connection string parsing.
#include "connection_string.h"

#include "errors.h"

namespace ado::detail {

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

class Parser {
  public:
    explicit Parser(std::u16string_view text) : text_(text) {}

    ConnectionProperties Parse() {
        ConnectionProperties properties;
        while (true) {
            SkipBlanks();
            if (AtEnd()) break;
            if (Peek() == u';') {
                ++at_;
                continue;
            }
            std::u16string key = Key();
            std::u16string value = Value();
            properties[AsciiLower(key)] = std::move(value);
        }
        return properties;
    }

  private:
    bool AtEnd() const { return at_ >= text_.size(); }
    char16_t Peek() const { return text_[at_]; }
    void SkipBlanks() {
        while (!AtEnd() && IsBlank(Peek())) ++at_;
    }

    [[noreturn]] void Malformed(std::u16string_view what) const {
        std::u16string description = u"Format of the initialization string does not follow the OLE DB rules: ";
        description += what;
        const std::string position = std::to_string(at_ + 1);
        description += u" at character " + std::u16string(position.begin(), position.end());
        Fail(ADODB::adErrInvalidArgument, std::move(description));
    }

    // Up to the `=` that is not doubled; the blanks around it dropped.
    std::u16string Key() {
        const std::size_t start = at_;
        std::u16string key;
        while (true) {
            if (AtEnd() || Peek() == u';') {
                at_ = start;
                Malformed(u"a key without '='");
            }
            if (Peek() == u'=') {
                if (at_ + 1 < text_.size() && text_[at_ + 1] == u'=') {
                    key += u'=';
                    at_ += 2;
                    continue;
                }
                ++at_;
                break;
            }
            key += Peek();
            ++at_;
        }
        while (!key.empty() && IsBlank(key.back())) key.pop_back();
        if (key.empty()) {
            at_ = start;
            Malformed(u"an empty key");
        }
        return key;
    }

    std::u16string Value() {
        SkipBlanks();
        if (!AtEnd() && (Peek() == u'"' || Peek() == u'\'')) return QuotedValue();
        std::u16string value;
        while (!AtEnd() && Peek() != u';') value += text_[at_++];
        while (!value.empty() && IsBlank(value.back())) value.pop_back();
        return value;
    }

    std::u16string QuotedValue() {
        const char16_t quote = text_[at_++];
        const std::size_t opening = at_;
        std::u16string value;
        while (true) {
            if (AtEnd()) {
                at_ = opening - 1;
                Malformed(u"a quoted value without its closing quote");
            }
            const char16_t c = text_[at_++];
            if (c != quote) {
                value += c;
            } else if (!AtEnd() && Peek() == quote) {
                value += quote;
                ++at_;
            } else {
                break;
            }
        }
        SkipBlanks();
        if (!AtEnd() && Peek() != u';') Malformed(u"text after a closing quote");
        return value;
    }

    std::u16string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

ConnectionProperties ParseConnectionString(std::u16string_view text) {
    return Parser(text).Parse();
}

}  // namespace ado::detail
