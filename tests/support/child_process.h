// Programs started in the background with their output in files, for tests
// that act on them while they run (kill a peer, read their /proc entries).
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veldrin::testing {

// Starts argv[0] with the extra environment settings ("NAME=value"); its standard output
// and error go to the files, its input comes from inFile (a FIFO to feed it). The process
// id, or -1 when it could not be started.
pid_t StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                   const std::string& outFile, const std::string& errFile, const std::string& inFile = "/dev/null");

// A program started by StartProgram, killed and reaped with the object if still running.
class ChildProcess {
  public:
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::string& outFile, const std::string& errFile, const std::string& inFile = "/dev/null");
    ~ChildProcess();  // kills and reaps a child still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // The exit code (128 + signal when killed) once it ended within the time.
    std::optional<int> Wait(int seconds);
    void Kill(int signal);

  private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

// Waits for any process (a child or one adopted as subreaper) to end: its exit code
// (128 + signal when killed), or nullopt when it did not end within the time.
std::optional<int> WaitForPid(pid_t pid, int seconds);

// WaitForPid, and a process that did not end in time is killed and reaped.
std::optional<int> WaitOrKill(pid_t pid, int seconds);

// The /proc view of a running process.
long ResidentKiB(pid_t pid);
int OpenFileCount(pid_t pid);
std::vector<pid_t> ChildrenOf(pid_t pid);

// Polls every 20 ms until the condition holds or the time is up.
bool WaitUntil(int seconds, const std::function<bool()>& condition);

}  // namespace veldrin::testing
