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
};

// The Windows form of a host path on drive Z:.
std::string WindowsPathOf(const std::filesystem::path& host);

// The call expression for a Windows path, as a kernel user types it.
std::string VeldrinCallOf(const std::string& windowsPath);

// One minikernel session that evaluates the calls in order.
ProgramRun RunCalls(const SessionSettings& settings, const std::vector<std::string>& calls);

// The result lines printed on standard output.
std::vector<std::string> ResultLines(const std::string& out);

std::string FixturesPath();
std::filesystem::path ExampleDataSet();

// A fresh folder under /tmp, removed with the object.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace veldrin::testing
