/*
 * Starts programs with their standard streams bound to files, waits for them with a time limit and
 * reads facts about processes from /proc. ChildProcess keeps the pid from StartProgram with a flag
 * that is set once the child is reaped, because the system may then give the pid to another
 * process. The timed waits go through WaitForPid, which polls with WaitUntil. Whoever calls
 * StartProgram directly has to reap the child, for example with WaitOrKill.
 */
#include "child_process.h"
#include "file_contents.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace veldrin::testing {

pid_t StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                   const std::string& outFile, const std::string& errFile, const std::string& inFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These opens take place in the child, so the caller's own streams stay as they are.
    posix_spawn_file_actions_addopen(&actions, 0, inFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> settings;
    for (char** e = environ; *e != nullptr; ++e) settings.emplace_back(*e);
    settings.insert(settings.end(), environment.begin(), environment.end());
    // Both arrays point into argv and settings, so settings must be complete first: growing it
    // later could move its strings.
    std::vector<char*> args, env;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const auto& e : settings) env.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    env.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number and does not search PATH, so argv[0] must be a path. On
    // failure pid is set back to -1, since its content is then unspecified.
    if (posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), env.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                           const std::string& outFile, const std::string& errFile, const std::string& inFile)
    : pid_(StartProgram(argv, environment, outFile, errFile, inFile)) {}

ChildProcess::~ChildProcess() {
    // SIGKILL cannot be caught or ignored, so the blocking wait ends, and it leaves no zombie
    // behind.
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::optional<int> ChildProcess::Wait(int seconds) {
    if (reaped_ || pid_ <= 0) return std::nullopt;
    auto code = WaitForPid(pid_, seconds);
    // After a timeout the child still counts as running, so another Wait, Kill or the destructor
    // can act on it.
    reaped_ = code.has_value();
    return code;
}

void ChildProcess::Kill(int signal) {
    if (pid_ > 0 && !reaped_) ::kill(pid_, signal);
}

std::optional<int> WaitForPid(pid_t pid, int seconds) {
    std::optional<int> code;
    WaitUntil(seconds, [&] {
        int status = 0;
        // WNOHANG makes waitpid return 0 while the child runs, which means polling again.
        if (waitpid(pid, &status, WNOHANG) != pid) return false;
        // A death by signal is reported as shells do: SIGKILL, number 9, gives 137.
        code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    });
    return code;
}

// An empty result means that the time ran out and the child was killed and reaped here.
std::optional<int> WaitOrKill(pid_t pid, int seconds) {
    const std::optional<int> code = WaitForPid(pid, seconds);
    if (!code) {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return code;
}

long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // stol skips the blanks before the number and stops at the unit after it.
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

int OpenFileCount(pid_t pid) {
    std::error_code error;
    int count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++count;
    }
    // An error while opening or stepping through the folder gives -1, not a partial count.
    return error ? -1 : count;
}

std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process may end between the listing and the read of its stat.
        std::string text;
        try {
            text = ReadFileText(entry.path() / "stat");
        } catch (const std::exception&) {
            continue;
        }
        // The program name stands in parentheses and may itself contain blanks or ')', so the last
        // ')' ends it. In "42 (a) b) S 7" the fields after it are state S and parent 7.
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(text.substr(close + 2));
        char state;
        pid_t parent = 0;
        fields >> state >> parent;
        if (parent == pid) children.push_back(std::stoi(name));
    }
    return children;
}

bool WaitUntil(int seconds, const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The condition is tested before the clock, so it runs at least once even with 0 seconds.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace veldrin::testing
