// Where printers put their text.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace minikernel {

// Copies [from, from + size) to `to` as two overlapping pieces of Width bytes;
// Width <= size <= 2 Width.
template <std::size_t Width>
void CopyOverlapping(char* to, const char* from, std::size_t size) {
    char head[Width];
    char tail[Width];
    std::memcpy(head, from, Width);
    std::memcpy(tail, from + size - Width, Width);
    std::memcpy(to, head, Width);
    std::memcpy(to + size - Width, tail, Width);
}

// memcpy, with the short copies that fields and numbers make done in place
// instead of by a call. For InputForm of 1,000,000 rows of sasgen --bench data the
// kernel takes 0.58-0.73 s of CPU with them, 0.83-0.90 s with memcpy (a shared two-core
// machine, four runs each); in CSV the two are level.
inline void CopyBytes(char* to, const char* from, std::size_t size) {
    if (size >= 16 && size <= 32) {
        CopyOverlapping<16>(to, from, size);
    } else if (size >= 8 && size < 16) {
        CopyOverlapping<8>(to, from, size);
    } else if (size >= 4 && size < 8) {
        CopyOverlapping<4>(to, from, size);
    } else if (size > 0 && size < 4) {
        to[0] = from[0];
        to[size / 2] = from[size / 2];
        to[size - 1] = from[size - 1];
    } else {
        std::memcpy(to, from, size);
    }
}

class TextWriter {
  public:
    virtual ~TextWriter() = default;

    // A writer with a buffer takes what fits in one check and one copy; the rest,
    // and everything for a writer without one, goes to Put.
    void Write(std::string_view text) {
        // An empty text passes neither test.
        if (text.size() - 1 < static_cast<std::size_t>(roomEnd_ - room_)) {
            CopyBytes(room_, text.data(), text.size());
            room_ += text.size();
        } else if (!text.empty()) {
            Put(text);
        }
    }
    void Write(char c) {
        if (room_ != roomEnd_) {
            *room_++ = c;
        } else {
            Put(std::string_view(&c, 1));
        }
    }

    // Room for up to n bytes to be written in place, or nullptr; Commit then keeps
    // the first `used` of them.
    char* Reserve(std::size_t n) { return HasRoom(n) ? room_ : nullptr; }
    void Commit(std::size_t used) { room_ += used; }
    // The same in two steps, which spares the test for nullptr: where HasRoom(n),
    // n bytes can be written at Room().
    bool HasRoom(std::size_t n) const { return static_cast<std::size_t>(roomEnd_ - room_) >= n; }
    char* Room() const { return room_; }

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
