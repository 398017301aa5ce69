#include "session/history_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>

namespace minikernel {
namespace {

// The file is compacted to its last lines once it holds this many times as many.
constexpr std::size_t growthBeforeRewrite = 2;

bool WriteAll(int descriptor, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(descriptor, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

std::string Reason(int error) {
    return std::strerror(error);
}

}  // namespace

std::string HistoryFile::ChosenPath() {
    if (const char* chosen = std::getenv("MINIKERNEL_HISTORY"); chosen != nullptr) {
        return chosen;
    }
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        return std::string(state) + "/veldrin/minikernel_history";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/state/veldrin/minikernel_history";
    }
    return {};
}

HistoryFile::HistoryFile(std::string path) : path_(std::move(path)) {}

void HistoryFile::Complain(const std::string& what) {
    if (complained_) {
        return;
    }
    complained_ = true;
    std::fprintf(stderr, "minikernel: history: %s; the session goes on without it\n", what.c_str());
}

std::vector<std::string> HistoryFile::Load(std::size_t limit) {
    if (path_.empty()) {
        return {};
    }
    std::error_code error;
    if (!std::filesystem::exists(path_, error)) {
        return {};
    }
    if (std::filesystem::is_directory(path_, error)) {
        Complain(path_ + " is a folder, not a file");
        return {};
    }
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        Complain("cannot read " + path_ + " (" + Reason(errno) + ")");
        return {};
    }
    std::deque<std::string> kept;
    std::size_t lines = 0;
    std::string line;
    while (std::getline(in, line)) {
        ++lines;
        if (line.empty() || line.find('\0') != std::string::npos) {
            continue;
        }
        kept.push_back(std::move(line));
        if (kept.size() > limit) {
            kept.pop_front();
        }
    }
    if (in.bad()) {
        Complain("cannot read " + path_ + " (" + Reason(errno) + ")");
    }
    std::vector<std::string> result(kept.begin(), kept.end());
    if (!result.empty()) {
        lastLine_ = result.back();
    }
    if (lines > growthBeforeRewrite * limit) {
        Rewrite(result);
    }
    return result;
}

// Through a new file and a rename, so that a failure leaves the old file whole.
void HistoryFile::Rewrite(const std::vector<std::string>& lines) {
    const std::string fresh = path_ + ".new";
    const int descriptor = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        Complain("cannot write " + fresh + " (" + Reason(errno) + ")");
        return;
    }
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    const bool written = WriteAll(descriptor, text);
    const int error = errno;
    if (::close(descriptor) != 0 || !written || std::rename(fresh.c_str(), path_.c_str()) != 0) {
        Complain("cannot write " + path_ + " (" + Reason(written ? errno : error) + ")");
        ::unlink(fresh.c_str());
    }
}

void HistoryFile::Append(const std::string& line) {
    if (path_.empty() || line == lastLine_) {
        return;
    }
    int descriptor = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0 && errno == ENOENT) {
        // The first line ever kept: the state folder may not exist yet.
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ignored);
        descriptor = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    }
    if (descriptor < 0) {
        Complain("cannot write " + path_ + " (" + Reason(errno) + ")");
        return;
    }
    const bool written = WriteAll(descriptor, line + "\n");
    const int error = errno;
    ::close(descriptor);
    if (!written) {
        Complain("cannot write " + path_ + " (" + Reason(error) + ")");
        return;
    }
    lastLine_ = line;
}

}  // namespace minikernel
