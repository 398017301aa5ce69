// Waiting for the program to end once its link has closed.
#pragma once

#include <sys/types.h>

#include <chrono>

namespace minikernel {

enum class ProgramExit { Reaped, StillRunning, Unwaitable };

// Reaps pid into status as soon as it exits, or gives up at deadline.
ProgramExit AwaitProgramExit(pid_t pid, std::chrono::steady_clock::time_point deadline, int& status);

}  // namespace minikernel
