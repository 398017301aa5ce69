// A conversion's output into a string that grows as iconv needs room.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace win32::nls {

class GrowingOutput {
  public:
    GrowingOutput(std::string& out, std::size_t expected) : out_(out) { out_.resize(expected); }
    ~GrowingOutput() { out_.resize(size_); }
    GrowingOutput(const GrowingOutput&) = delete;
    GrowingOutput& operator=(const GrowingOutput&) = delete;

    std::span<char> Window() { return {out_.data() + size_, out_.size() - size_}; }
    void Commit(std::size_t bytes) { size_ += bytes; }
    bool MakeRoom() {
        out_.resize(out_.size() * 2 + 16);
        return true;
    }
    bool Put(std::span<const char> units) {
        while (out_.size() - size_ < units.size()) MakeRoom();
        out_.replace(size_, units.size(), units.data(), units.size());
        size_ += units.size();
        return true;
    }

  private:
    std::string& out_;
    std::size_t size_ = 0;
};

}  // namespace win32::nls
