#include "session/program_exit.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace minikernel {
namespace {

// Where the system has no process descriptors (Linux before 5.3).
constexpr auto kExitLook = std::chrono::milliseconds(1);

// A descriptor that polls readable once pid has exited, or -1.
int ProcessDescriptor(pid_t pid) {
#if defined(SYS_pidfd_open)
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// 0 while pid runs, pid once reaped, -1 when it cannot be waited for.
pid_t Reaped(pid_t pid, int& status, int options) {
    pid_t done;
    do {
        done = ::waitpid(pid, &status, options);
    } while (done < 0 && errno == EINTR);
    return done;
}

}  // namespace

// The program usually ends within a millisecond of its link: polled in steps of
// 5 ms, as this waited before, the wait added up to 5 ms to every run.
ProgramExit AwaitProgramExit(pid_t pid, std::chrono::steady_clock::time_point deadline, int& status) {
    const int descriptor = ProcessDescriptor(pid);
    for (;;) {
        const pid_t done = Reaped(pid, status, WNOHANG);
        if (done != 0) {
            if (descriptor >= 0) ::close(descriptor);
            return done == pid ? ProgramExit::Reaped : ProgramExit::Unwaitable;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) break;
        if (descriptor >= 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
            pollfd exited{descriptor, POLLIN, 0};
            ::poll(&exited, 1, static_cast<int>(std::min<long long>(left, 1000)));
        } else {
            std::this_thread::sleep_for(kExitLook);
        }
    }
    if (descriptor >= 0) ::close(descriptor);
    return ProgramExit::StillRunning;
}

}  // namespace minikernel
