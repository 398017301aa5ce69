/*
 * Turns Veldrin[path] calls into one run of minikernel and supplies the folders and paths for it.
 * A test converts a host path to its Z: form, wraps it in an escaped call and passes the calls to
 * RunCalls, whose output ResultLines splits into answers.
 */
#include "import_session.h"

#include <cstdlib>
#include <system_error>

namespace veldrin::testing {

std::string WindowsPathOf(const std::filesystem::path& host) {
    std::string path = "Z:" + host.string();
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

std::string VeldrinCallOf(const std::string& windowsPath) {
    std::string call = "Veldrin[\"";
    for (const char c : windowsPath) {
        if (c == '\\' || c == '"') {
            call += '\\';
        }
        call += c;
    }
    return call + "\"]";
}

ProgramRun RunCalls(const SessionSettings& settings, const std::vector<std::string>& calls) {
    // env reads its own option first, then NAME=value pairs, then the command, so this order is
    // fixed.
    std::vector<std::string> arguments = {"-C", settings.folder.string()};
    arguments.insert(arguments.end(), settings.environment.begin(), settings.environment.end());
    arguments.push_back(MinikernelPath());
    arguments.insert(arguments.end(), settings.options.begin(), settings.options.end());
    for (const std::string& call : calls) {
        arguments.push_back("-e");
        arguments.push_back(call);
    }
    arguments.push_back("--");
    arguments.push_back(settings.program);
    return RunProgram("/usr/bin/env", arguments);
}

std::vector<std::string> ResultLines(const std::string& out) {
    return LinesStartingWith(out, "");
}

std::string FixturesPath() {
    return VELDRIN_BINARY_DIR "/veldrin-fixtures";
}

std::filesystem::path ExampleDataSet() {
    return VELDRIN_SOURCE_DIR "/examples/cars.sas7bdat";
}

ScratchFolder::ScratchFolder() {
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array.
    char pattern[] = "/tmp/veldrin-import-XXXXXX";
    path_ = mkdtemp(pattern);
}

ScratchFolder::~ScratchFolder() {
    // With an error code remove_all reports a failed removal instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace veldrin::testing
