#include "session/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>
#include <cstdio>

namespace minikernel {
namespace {

// Rows between looks at the clock, and time between drawings.
constexpr std::size_t lookEvery = 256;
constexpr auto drawEvery = std::chrono::milliseconds(100);
// Rate and time left are guesses until the answer has run this long.
constexpr double steadyAfterSeconds = 1.0;
constexpr std::size_t narrowestBar = 10;

std::string Grouped(std::size_t number) {
    std::string digits = std::to_string(number);
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

std::string Duration(double seconds) {
    const auto whole = static_cast<long>(seconds + 0.5);
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    }
    return text;
}

int TerminalColumns(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
        return 80;
    }
    return size.ws_col;
}

void WriteAll(int fd, const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const ssize_t written = ::write(fd, text.data() + at, text.size() - at);
        if (written <= 0) {
            return;
        }
        at += static_cast<std::size_t>(written);
    }
}

}  // namespace

ProgressBar::ProgressBar(int fd, bool shown) : fd_(fd), shown_(shown) {}

std::string ProgressBar::Line(std::size_t rowsDone, std::size_t rows, double seconds, int columns) {
    const std::size_t room = columns > 1 ? static_cast<std::size_t>(columns - 1) : 0;
    const int percent = rows > 0 ? static_cast<int>(rowsDone * 100 / rows) : 100;
    const std::string share = std::to_string(percent) + "%";
    const std::string count = Grouped(rowsDone) + " of " + Grouped(rows) + " rows";
    const std::string compact = Grouped(rowsDone) + "/" + Grouped(rows) + " rows";
    std::string rate;
    std::string left;
    if (seconds >= steadyAfterSeconds && rowsDone > 0) {
        const double perSecond = static_cast<double>(rowsDone) / seconds;
        rate = Grouped(static_cast<std::size_t>(perSecond)) + " rows/s";
        left = Duration(static_cast<double>(rows - rowsDone) / perSecond) + " left";
    }
    // The most that fits, from everything down to the share alone.
    const std::string full = share + " " + count + (rate.empty() ? "" : ", " + rate + ", " + left);
    const std::string withLeft = share + " " + count + (left.empty() ? "" : ", " + left);
    for (const std::string* text : {&full, &withLeft}) {
        if (text->size() + 3 + narrowestBar <= room) {
            const std::size_t width = room - text->size() - 3;
            const std::size_t filled = rows > 0 ? rowsDone * width / rows : width;
            return "[" + std::string(filled, '#') + std::string(width - filled, '.') + "] " + *text;
        }
    }
    const std::string compactWithLeft = share + " " + compact + (left.empty() ? "" : ", " + left);
    for (const std::string& text :
         {withLeft, compactWithLeft, share + " " + count, share + " " + compact, compact, share}) {
        if (text.size() <= room) {
            return text;
        }
    }
    return {};
}

void ProgressBar::Start(std::size_t parts) {
    active_ = shown_ && parts >= shortestShown;
    parts_ = parts;
    done_ = 0;
    nextLook_ = lookEvery;
    if (active_) {
        started_ = Clock::now();
        Draw(started_);
    }
}

void ProgressBar::Look() {
    nextLook_ = done_ + lookEvery;
    const Clock::time_point now = Clock::now();
    if (now - drawn_ >= drawEvery) {
        Draw(now);
    }
}

void ProgressBar::Draw(Clock::time_point now) {
    drawn_ = now;
    const std::size_t rowsDone = done_ > 0 ? done_ - 1 : 0;
    const double seconds = std::chrono::duration<double>(now - started_).count();
    // Each drawing is measured anew, so that a narrowed terminal gets no wrapped line. The
    // cursor waits at the line's start, where a terminal that rewraps the old line on
    // narrowing keeps it: what the old line wrapped onto is below it, cleared as the
    // rest of the screen is.
    WriteAll(fd_, "\r" + Line(rowsDone, parts_ - 1, seconds, TerminalColumns(fd_)) + "\033[J\r");
}

void ProgressBar::Finish() {
    if (active_) {
        WriteAll(fd_, "\r\033[J");
    }
    active_ = false;
}

}  // namespace minikernel
