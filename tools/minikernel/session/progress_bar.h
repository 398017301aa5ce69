// A progress bar on standard error for an answer whose length is announced.
#pragma once

#include <cstddef>

namespace minikernel {

class ProgressBar {
  public:
    // Shown only when fd is a terminal and the answer has at least this many elements.
    static constexpr std::size_t shortestShown = 1000;

    explicit ProgressBar(int fd);
    void Start(std::size_t total);
    void Advance() {
        if (shown_) {
            Step();
        }
    }
    // Clears the bar, so that what follows prints on a clean line.
    void Finish();

  private:
    void Step();
    void Draw(int percent);

    int fd_;
    bool terminal_;
    bool shown_ = false;
    std::size_t total_ = 0;
    std::size_t done_ = 0;
    int percent_ = -1;
};

}  // namespace minikernel
