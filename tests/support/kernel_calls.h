// Runs Veldrin[path] calls through minikernel in a chosen folder, locale and
// drive map, and reads back what each call answered and which messages it made.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"

namespace veldrin::testing {

struct SessionSettings {
    std::string program;                    // veldrin or veldrin-fixtures
    std::filesystem::path folder = "/tmp";  // the program's current directory
    std::vector<std::string> environment;   // NAME=value, added to the test's own
    std::vector<std::string> options;       // minikernel options before the calls
    int deadlineSeconds = 0;                // nonzero: the session is ended after it (exit code 124)
};

// The Windows form of a host path on drive Z:.
std::string WindowsPathOf(const std::filesystem::path& host);

// A text as a kernel string literal, quotes and backslashes escaped.
std::string KernelStringOf(const std::string& text);

// The call expression for a Windows path, as a kernel user types it.
std::string VeldrinCallOf(const std::string& windowsPath);

// One minikernel session that evaluates the calls in order, then what it reads from `input`.
ProgramRun RunCalls(const SessionSettings& settings, const std::vector<std::string>& calls,
                    const std::string& input = "");

// The result lines printed on standard output.
std::vector<std::string> ResultLines(const std::string& out);

std::string FixturesPath();
std::filesystem::path ExampleDataSet();

}  // namespace veldrin::testing
