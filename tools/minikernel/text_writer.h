// Where printers put their text.
#ifndef MINIKERNEL_TEXT_WRITER_H
#define MINIKERNEL_TEXT_WRITER_H

#include <cstring>
#include <string>
#include <string_view>

namespace minikernel {

// memcpy, with the short copies that fields and numbers make done in place:
// two overlapping loads and stores instead of a call.
inline void CopyBytes(char* to, const char* from, std::size_t size)
{
    if (size >= 8 && size <= 16) {
        char head[8];
        char tail[8];
        std::memcpy(head, from, 8);
        std::memcpy(tail, from + size - 8, 8);
        std::memcpy(to, head, 8);
        std::memcpy(to + size - 8, tail, 8);
    } else if (size >= 4 && size < 8) {
        char head[4];
        char tail[4];
        std::memcpy(head, from, 4);
        std::memcpy(tail, from + size - 4, 4);
        std::memcpy(to, head, 4);
        std::memcpy(to + size - 4, tail, 4);
    } else {
        std::memcpy(to, from, size);
    }
}

class TextWriter {
public:
    virtual ~TextWriter() = default;

    // A writer with a buffer takes what fits in one check and one copy; the rest,
    // and everything for a writer without one, goes to Put.
    void Write(std::string_view text)
    {
        // An empty text passes neither test.
        if (text.size() - 1 < static_cast<std::size_t>(roomEnd_ - room_)) {
            CopyBytes(room_, text.data(), text.size());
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
