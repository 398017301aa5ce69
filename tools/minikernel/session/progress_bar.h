// A progress bar on standard error for a long answer whose length is announced:
// rows done, rate and time left, as wide as the terminal is at each drawing.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace minikernel {

class ProgressBar {
  public:
    // Shown only for answers of at least this many parts.
    static constexpr std::size_t shortestShown = 1000;

    // shown: the caller has found that a bar on fd cannot mix with the data.
    ProgressBar(int fd, bool shown);
    // parts: the table's header, then its rows.
    void Start(std::size_t parts);
    void Advance() {
        if (active_ && ++done_ == nextLook_) {
            Look();
        }
    }
    // Clears the bar: nothing of it stays on the screen.
    void Finish();

    // The bar's line for a terminal this many columns wide, which it leaves at
    // least one column short of.
    static std::string Line(std::size_t rowsDone, std::size_t rows, double seconds, int columns);

  private:
    using Clock = std::chrono::steady_clock;
    void Look();
    void Draw(Clock::time_point now);

    int fd_;
    bool shown_;
    bool active_ = false;
    std::size_t parts_ = 0;
    std::size_t done_ = 0;
    std::size_t nextLook_ = 0;
    Clock::time_point started_{};
    Clock::time_point drawn_{};
};

}  // namespace minikernel
