#include "session/progress_bar.h"

#include <unistd.h>
#include <cstdio>

namespace minikernel {

ProgressBar::ProgressBar(int fd) : fd_(fd), terminal_(isatty(fd) != 0) {}

void ProgressBar::Start(std::size_t total) {
    shown_ = terminal_ && total >= shortestShown;
    total_ = total;
    done_ = 0;
    percent_ = -1;
    if (shown_) {
        Draw(0);
    }
}

void ProgressBar::Step() {
    ++done_;
    const int percent = static_cast<int>(done_ * 100 / total_);
    if (percent != percent_) {
        Draw(percent);
    }
}

void ProgressBar::Finish() {
    if (shown_) {
        static constexpr char clear[] = "\r\033[K";
        [[maybe_unused]] const ssize_t written = ::write(fd_, clear, sizeof clear - 1);
    }
    shown_ = false;
}

void ProgressBar::Draw(int percent) {
    percent_ = percent;
    constexpr int width = 40;
    char bar[width + 1];
    const int filled = percent * width / 100;
    for (int i = 0; i < width; ++i) {
        bar[i] = i < filled ? '#' : '.';
    }
    bar[width] = '\0';
    char line[128];
    const int size = std::snprintf(line, sizeof line, "\r[%s] %3d%% of %zu elements", bar, percent, total_);
    [[maybe_unused]] const ssize_t written = ::write(fd_, line, static_cast<std::size_t>(size));
}

}  // namespace minikernel
