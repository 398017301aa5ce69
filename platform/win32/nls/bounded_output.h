// The caller's output buffer of a conversion, or a count only when its size is 0.
#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace win32::nls {

template <typename Unit>
class BoundedOutput {
  public:
    // capacity 0: nothing is written, the units are only counted.
    BoundedOutput(Unit* destination, std::size_t capacity) : destination_(destination), capacity_(capacity) {}

    bool Counting() const { return capacity_ == 0; }
    std::size_t Size() const { return size_; }

    // Where iconv may write next, in bytes.
    std::span<char> Window() {
        if (Counting()) return {reinterpret_cast<char*>(scratch_.data()), sizeof scratch_};
        return {reinterpret_cast<char*>(destination_ + size_), (capacity_ - size_) * sizeof(Unit)};
    }

    void Commit(std::size_t bytes) { size_ += bytes / sizeof(Unit); }
    // After iconv filled the window: a count goes on in the scratch, a buffer is full.
    bool MakeRoom() const { return Counting(); }

    // False when the buffer has no room for all of them.
    bool Put(std::span<const Unit> units) {
        if (!Counting()) {
            if (units.size() > capacity_ - size_) return false;
            for (std::size_t i = 0; i < units.size(); ++i) destination_[size_ + i] = units[i];
        }
        size_ += units.size();
        return true;
    }

  private:
    Unit* destination_;
    std::size_t capacity_;
    std::size_t size_ = 0;
    std::array<Unit, 1024> scratch_;
};

}  // namespace win32::nls
