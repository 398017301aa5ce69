#include "kernel_calls.h"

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

std::string KernelStringOf(const std::string& text) {
    std::string literal = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"') {
            literal += '\\';
        }
        literal += c;
    }
    return literal + "\"";
}

std::string VeldrinCallOf(const std::string& windowsPath) {
    return "Veldrin[" + KernelStringOf(windowsPath) + "]";
}

ProgramRun RunCalls(const SessionSettings& settings, const std::vector<std::string>& calls, const std::string& input) {
    std::vector<std::string> arguments = {"-C", settings.folder.string()};
    arguments.insert(arguments.end(), settings.environment.begin(), settings.environment.end());
    if (settings.deadlineSeconds != 0) {
        arguments.insert(arguments.end(), {"timeout", "-k", "5", std::to_string(settings.deadlineSeconds)});
    }
    arguments.push_back(MinikernelPath());
    arguments.insert(arguments.end(), settings.options.begin(), settings.options.end());
    for (const std::string& call : calls) {
        arguments.push_back("-e");
        arguments.push_back(call);
    }
    arguments.push_back("--");
    arguments.push_back(settings.program);
    return RunProgram("/usr/bin/env", arguments, input);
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

}  // namespace veldrin::testing
