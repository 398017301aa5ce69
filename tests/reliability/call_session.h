// A minikernel session of many Veldrin calls, each answer and its messages
// told apart by a marker evaluated after it.
#pragma once

#include <string>
#include <vector>

#include "kernel_calls.h"

namespace veldrin::testing {

struct CallOutcome {
    std::string answer;                 // the result's last output line
    std::vector<std::string> messages;  // message lines issued during the call
};

struct Session {
    veldrin::testing::ProgramRun run;
    std::vector<CallOutcome> calls;
    bool timedOut = false;
};

// Calls `program` once per path, with the given evaluations (one per line) in
// minikernel, and gives up after deadlineSeconds (the session is then killed).
Session RunMarkedCalls(const std::string& program, const std::vector<std::string>& expressions, int deadlineSeconds,
                       const std::vector<std::string>& environment = {});

// Veldrin["<path>"] for each host path.
std::vector<std::string> ImportsOf(const std::vector<std::string>& hostPaths);

std::string SasgenPath();

}  // namespace veldrin::testing
