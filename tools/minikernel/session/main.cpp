// minikernel [OPTIONS] -- PROGRAM [ARG...]: a stand-in kernel that installs
// PROGRAM and evaluates expressions with it.
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "language/code_page.h"
#include "session/kernel_session.h"
#include "session/options.h"

namespace {

constexpr int exitEvaluated = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

void Complain(const std::string& text) {
    std::fprintf(stderr, "minikernel: %s\n", text.c_str());
}

// Every line of standard input, with a prompt on a terminal.
bool EvaluateStandardInput(minikernel::KernelSession& session) {
    const bool interactive = isatty(0) != 0;
    bool allRead = true;
    std::string line;
    for (int number = 1;; ++number) {
        if (interactive) {
            std::printf("In[%d]:= ", number);
            std::fflush(stdout);
        }
        if (!std::getline(std::cin, line)) {
            break;
        }
        allRead = session.EvaluateInput(line) && allRead;
    }
    if (interactive) {
        std::printf("\n");
    }
    return allRead;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe on either side is a failed write, not the end of the process.
    std::signal(SIGPIPE, SIG_IGN);
    const std::optional<unsigned> codePageNumber = minikernel::CodePageOption(argc, argv);
    if (!codePageNumber) {
        Complain("--code-page takes a code page number, such as 1252 or 932");
        std::fputs(minikernel::usageText, stderr);
        return exitUsage;
    }
    const minikernel::CodePage& codePage = minikernel::CodePageNumbered(*codePageNumber);
    const minikernel::ParsedOptions parsed = minikernel::ParseOptions(argc, argv, codePage);
    if (parsed.help) {
        std::fputs(minikernel::usageText, stdout);
        return exitEvaluated;
    }
    if (!parsed.options) {
        Complain(parsed.error);
        std::fputs(minikernel::usageText, stderr);
        return exitUsage;
    }
    const minikernel::Options& options = *parsed.options;

    try {
        minikernel::KernelSession session(codePage, options.format, options.trace);
        session.Install(options.command, options.linkProtocol);
        bool allEvaluated = true;
        bool anyInput = false;
        for (const minikernel::Action& action : options.actions) {
            switch (action.kind) {
                case minikernel::Action::Kind::Evaluate:
                    anyInput = true;
                    allEvaluated = session.EvaluateInput(action.text) && allEvaluated;
                    break;
                case minikernel::Action::Kind::SendPacket:
                    anyInput = true;
                    session.SendPacket(*action.packet);
                    break;
                case minikernel::Action::Kind::SendMessage: session.QueueMessage(action.message); break;
            }
        }
        if (!anyInput) {
            allEvaluated = EvaluateStandardInput(session);
        }
        session.SendQueuedMessage();
        const std::string status = session.Uninstall();
        if (!status.empty()) {
            Complain(options.command.front() + " " + status + " after uninstall");
            return exitFailed;
        }
        return allEvaluated ? exitEvaluated : exitFailed;
    } catch (const minikernel::SessionFailure& failure) {
        Complain(failure.what());
        return exitFailed;
    }
}
