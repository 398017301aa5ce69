/*
 * Starts a program as the leader of a new session whose controlling terminal is a pseudo-terminal,
 * and plays the person at the other end of it. The constructor does the whole start; output and
 * error that are not the terminal go to files in the scratch folder. What the terminal shows
 * reaches screen_ through ReadAvailable, which the waiting methods call in their loops, so the
 * screen grows while a test waits and not while it types. A start that fails leaves pid_ at -1,
 * and Wait then returns -1. The destructor kills and reaps a process that Wait has not reaped.
 */
#include "terminal_run.h"
#include "file_contents.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace veldrin::testing {
namespace {}  // namespace

TerminalRun::TerminalRun(const std::string& executable, const std::vector<std::string>& arguments,
                         const Streams& streams) {
    // O_NOCTTY keeps this terminal from becoming the test process's own controlling terminal.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        return;
    }
    // The size is set before the spawn, so the program finds the right width at its first look.
    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(streams.columns);
    ioctl(master_, TIOCSWINSZ, &size);
    const std::string terminal = ptsname(master_);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The first open of the terminal after setsid makes it the controlling terminal, so that
    // Ctrl-C reaches the process group as it does at a real terminal.
    posix_spawn_file_actions_addopen(&actions, 0, terminal.c_str(), O_RDWR, 0);
    const std::string out = (folder_.path() / "out").string();
    const std::string err = (folder_.path() / "err").string();
    // Descriptor 0 is still the terminal here, whatever the input is to be; both duplicates must
    // come before the step that may put /dev/null in its place.
    if (streams.outputIsTerminal) {
        posix_spawn_file_actions_adddup2(&actions, 0, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    if (streams.errorIsTerminal) {
        posix_spawn_file_actions_adddup2(&actions, 0, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    // Comes last: the terminal has been opened once by now and stays the controlling terminal, so
    // Ctrl-C works even without terminal input.
    if (!streams.inputIsTerminal) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The new session also makes the process the leader of its own group, which the destructor's
    // kill(-pid_) relies on.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    // The order is the precedence: the test's words, then the defaults below, then what is
    // inherited.
    std::vector<std::string> offered = streams.environment;
    offered.push_back("TERM=xterm");
    // A session's history goes to the scratch folder unless the test chose a file: never to the real home.
    offered.push_back("MINIKERNEL_HISTORY=" + (folder_.path() / "history").string());
    for (char** variable = environ; *variable != nullptr; ++variable) {
        offered.emplace_back(*variable);
    }
    std::vector<std::string> environment;
    std::vector<std::string> names;
    // Keeps the first word of each name: of TERM=xterm and an inherited TERM=dumb, the second is
    // dropped. The name is copied before the word is moved away.
    for (std::string& word : offered) {
        const std::string name = word.substr(0, word.find('='));
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
            environment.push_back(std::move(word));
        }
    }
    // These pointers lead into the strings of environment, so they are taken once that vector has
    // stopped growing.
    std::vector<char*> environmentWords;
    for (std::string& word : environment) {
        environmentWords.push_back(word.data());
    }
    environmentWords.push_back(nullptr);
    std::vector<std::string> words = {executable};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), environmentWords.data()) == 0) {
        pid_ = pid;
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
}

TerminalRun::~TerminalRun() {
    // A negative exitCode_ means not reaped yet; after reaping, the number could belong to another
    // process. The signal goes to the whole group, and waitpid leaves no zombie.
    if (pid_ > 0 && exitCode_ < 0) {
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) {
        close(master_);
    }
}

void TerminalRun::ReadAvailable(int timeoutMs) {
    // One read of at most 4096 bytes; a timeout, an error or a closed terminal adds nothing, and
    // the callers' loops decide whether to go on.
    pollfd fd{master_, POLLIN, 0};
    if (master_ < 0 || poll(&fd, 1, timeoutMs) <= 0) {
        return;
    }
    char buffer[4096];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got > 0) {
        screen_.append(buffer, static_cast<std::size_t>(got));
    }
}

void TerminalRun::Type(const std::string& bytes) {
    if (master_ >= 0) {
        [[maybe_unused]] const ssize_t written = write(master_, bytes.data(), bytes.size());
    }
}

bool TerminalRun::WaitFor(const std::string& text, std::size_t from, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // The search comes before the clock, so text that is already there succeeds whatever the
    // patience.
    while (screen_.find(text, from) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        ReadAvailable(50);
    }
    return true;
}

bool TerminalRun::WaitForKeysOneByOne(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    termios modes{};
    // The master's modes are those of the terminal's other end.
    while (tcgetattr(master_, &modes) != 0 || (modes.c_lflag & ICANON) != 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // Reading on keeps the program from blocking on a full terminal while its modes are
        // watched.
        ReadAvailable(10);
    }
    return true;
}

void TerminalRun::Resize(int columns) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
}

int TerminalRun::Wait(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // The result stays in exitCode_, so a second Wait returns it without waiting again.
    while (exitCode_ < 0 && pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // An exit with 3 gives 3; a death by SIGKILL, signal 9, gives 137.
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // The process still runs after this -1; a later Wait can go on, or the destructor ends
            // it.
            return -1;
        }
        ReadAvailable(20);
    }
    // What the terminal still holds.
    for (int i = 0; i < 5; ++i) {
        ReadAvailable(10);
    }
    return exitCode_;
}

std::string TerminalRun::Output() const {
    return ReadFileText((folder_.path() / "out").string());
}

std::string TerminalRun::Error() const {
    return ReadFileText((folder_.path() / "err").string());
}

}  // namespace veldrin::testing
