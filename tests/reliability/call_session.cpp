/*
 * Runs a batch of expressions in one kernel session and cuts its two output streams back into one
 * outcome per expression. After each expression a marker is evaluated that leaves a line on both
 * stdout and stderr. RunMarkedCalls walks the two streams in step, so call i owns the lines
 * between markers i-1 and i in each.
 */
#include "call_session.h"

namespace veldrin::testing {
namespace {

// The quotes are part of the marker: it goes in as a string expression and is matched against the
// line as printed.
constexpr const char* kOutMark = "\"@@call-done\"";
constexpr const char* kErrMark = "Mark::done:";

}  // namespace

std::vector<std::string> ImportsOf(const std::vector<std::string>& hostPaths) {
    std::vector<std::string> calls;
    for (const std::string& path : hostPaths) calls.push_back(VeldrinCallOf(WindowsPathOf(path)));
    return calls;
}

Session RunMarkedCalls(const std::string& program, const std::vector<std::string>& expressions, int deadlineSeconds,
                       const std::vector<std::string>& environment) {
    std::string input;
    for (const std::string& expression : expressions) {
        input += expression + "\nMessage[Mark::done]; " + kOutMark + "\n";
    }
    // timeout(1) ends a session that hangs: its status 124 marks the deadline.
    SessionSettings settings{program, "/tmp", environment, {}, deadlineSeconds};
    Session session;
    session.run = RunCalls(settings, {}, input);
    // 128 + 9 is the status of a session ended by SIGKILL.
    session.timedOut = session.run.exitCode == 124 || session.run.exitCode == 128 + 9;

    std::vector<std::string> out = LinesStartingWith(session.run.out, "");
    std::vector<std::string> err = LinesStartingWith(session.run.err, "");
    std::size_t o = 0, e = 0;
    while (o < out.size()) {
        CallOutcome call;
        for (; o < out.size() && out[o] != kOutMark; ++o) call.answer = out[o];
        // No marker followed, so this call did not finish. It is left out, and calls.size() is
        // then the index of the expression that ended the session.
        if (o == out.size()) break;
        ++o;
        for (; e < err.size() && err[e].rfind(kErrMark, 0) != 0; ++e) {
            // Not the notes that follow a message, nor the kernel's own notes on an answer (cut, empty).
            if (err[e].rfind("  ", 0) != 0 && err[e].rfind("minikernel: ", 0) != 0) call.messages.push_back(err[e]);
        }
        ++e;
        session.calls.push_back(std::move(call));
    }
    return session;
}

std::string SasgenPath() {
    return VELDRIN_BINARY_DIR "/sasgen";
}

}  // namespace veldrin::testing
