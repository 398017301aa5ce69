// Where printers put their text.
#ifndef MINIKERNEL_TEXT_WRITER_H
#define MINIKERNEL_TEXT_WRITER_H

#include <cstring>
#include <string>
#include <string_view>

namespace minikernel {

class TextWriter {
public:
    virtual ~TextWriter() = default;

    // A writer with a buffer takes what fits in one check and one copy; the rest,
    // and everything for a writer without one, goes to Put.
    void Write(std::string_view text)
    {
        // An empty text passes neither test.
        if (text.size() - 1 < static_cast<std::size_t>(roomEnd_ - room_)) {
            std::memcpy(room_, text.data(), text.size());
            room_ += text.size();
        } else if (!text.empty()) {
            Put(text);
        }
    }
    void Write(char c)
    {
        if (room_ != roomEnd_) {
            *room_++ = c;
        } else {
            Put(std::string_view(&c, 1));
        }
    }

protected:
    virtual void Put(std::string_view text) = 0;

    // The free part of the writer's buffer: [room_, roomEnd_).
    char* room_ = nullptr;
    char* roomEnd_ = nullptr;
};

// Collects the text, for tests and for short forms such as message arguments.
class StringWriter final : public TextWriter {
public:
    const std::string& Text() const { return text_; }

private:
    void Put(std::string_view text) override { text_.append(text); }

    std::string text_;
};

}  // namespace minikernel

#endif
