#include "call_session.h"

namespace veldrin::reliability {
namespace {

constexpr const char* kOutMark = "\"@@call-done\"";
constexpr const char* kErrMark = "Mark::done:";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::string KernelLiteralOf(const std::string& hostPath) {
    std::string literal = "\"Z:";
    for (char c : hostPath) {
        if (c == '/') {
            literal += "\\\\";
        } else if (c == '\\' || c == '"') {
            literal += '\\';
            literal += c;
        } else {
            literal += c;
        }
    }
    return literal + "\"";
}

std::vector<std::string> ImportsOf(const std::vector<std::string>& hostPaths) {
    std::vector<std::string> calls;
    for (const std::string& path : hostPaths) calls.push_back("Veldrin[" + KernelLiteralOf(path) + "]");
    return calls;
}

Session RunCalls(const std::string& program, const std::vector<std::string>& expressions, int deadlineSeconds,
                 const std::vector<std::string>& environment) {
    std::string input;
    for (const std::string& expression : expressions) {
        input += expression + "\nMessage[Mark::done]; " + kOutMark + "\n";
    }
    // timeout(1) ends a session that hangs: its status 124 marks the deadline.
    std::vector<std::string> arguments = environment;
    arguments.insert(arguments.end(), {"timeout", "-k", "5", std::to_string(deadlineSeconds),
                                       veldrin::testing::MinikernelPath(), "--", program});
    Session session;
    session.run = veldrin::testing::RunProgram("/usr/bin/env", arguments, input);
    session.timedOut = session.run.exitCode == 124 || session.run.exitCode == 128 + 9;

    std::vector<std::string> out = Lines(session.run.out);
    std::vector<std::string> err = Lines(session.run.err);
    std::size_t o = 0, e = 0;
    while (o < out.size()) {
        CallOutcome call;
        for (; o < out.size() && out[o] != kOutMark; ++o) call.answer = out[o];
        if (o == out.size()) break;
        ++o;
        for (; e < err.size() && err[e].rfind(kErrMark, 0) != 0; ++e) {
            // Not the notes that follow a message, nor what the kernel says of a cut answer.
            if (err[e].rfind("  ", 0) != 0 && err[e].rfind("minikernel: the answer to ", 0) != 0)
                call.messages.push_back(err[e]);
        }
        ++e;
        session.calls.push_back(std::move(call));
    }
    return session;
}

std::string FixturesPath() {
    return VELDRIN_BINARY_DIR "/veldrin-fixtures";
}
std::string SasgenPath() {
    return VELDRIN_BINARY_DIR "/sasgen";
}

}  // namespace veldrin::reliability
