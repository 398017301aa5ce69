// Runs minikernel with the program under test and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace veldrin::testing {

struct ProgramRun {
    std::string out;
    std::string err;
    // The exit code, or 128 + the signal that ended the process.
    int exitCode = -1;
};

// Runs the executable (a path, or a name looked up in PATH) with the arguments, standard input from input, and
// waits for it to end.
ProgramRun RunProgram(const std::string& executable, const std::vector<std::string>& arguments,
                      const std::string& input = "");

// The lines of text that start with prefix.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix);

// The build's minikernel and veldrin.
std::string MinikernelPath();
std::string VeldrinPath();

// minikernel ARGUMENTS -- veldrin
ProgramRun RunWithVeldrin(std::vector<std::string> minikernelArguments, const std::string& input = "");

}  // namespace veldrin::testing
