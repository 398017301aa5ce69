// Where printers put their text.
#ifndef MINIKERNEL_TEXT_WRITER_H
#define MINIKERNEL_TEXT_WRITER_H

#include <string>
#include <string_view>

namespace minikernel {

class TextWriter {
public:
    virtual ~TextWriter() = default;
    virtual void Write(std::string_view text) = 0;
};

// Collects the text, for tests and for short forms such as message arguments.
class StringWriter final : public TextWriter {
public:
    void Write(std::string_view text) override { text_.append(text); }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

}  // namespace minikernel

#endif
