// minikernel [OPTIONS] -- PROGRAM [ARG...]: a stand-in kernel that installs
// PROGRAM and evaluates expressions with it.
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "language/code_page.h"
#include "session/answer_folder.h"
#include "session/kernel_session.h"
#include "session/line_editor.h"
#include "session/options.h"
#include "winnls.h"

namespace {

constexpr int exitAnswered = 0;
constexpr int exitBroken = 1;
constexpr int exitUsage = 2;
constexpr int exitCallFailed = 3;

void Complain(const std::string& text) {
    std::fprintf(stderr, "minikernel: %s\n", text.c_str());
}

// How reading the inputs went: every one read, and none asked to quit.
struct InputsRead {
    bool allRead = true;
    bool quit = false;
};

void Take(minikernel::InputOutcome outcome, InputsRead& inputs) {
    inputs.allRead = inputs.allRead && outcome != minikernel::InputOutcome::DidNotRead;
    inputs.quit = outcome == minikernel::InputOutcome::Quit;
}

// Every line of standard input; on a terminal with numbered prompts, line
// editing and history, and results labelled as a kernel labels them.
InputsRead EvaluateStandardInput(minikernel::KernelSession& session, minikernel::Format format,
                                 const std::string& program) {
    InputsRead inputs;
    if (isatty(0) == 0) {
        std::string line;
        for (bool first = true; !inputs.quit && !session.EndedByCtrlC() && std::getline(std::cin, line);
             first = false) {
            // The byte-order mark that Notepad puts before a UTF-8 file.
            if (first && line.starts_with("\xEF\xBB\xBF")) {
                line.erase(0, 3);
            }
            Take(session.EvaluateInput(line), inputs);
        }
        return inputs;
    }
    // Prompts stay out of data that goes to a file or a pipe.
    const bool resultsOnTerminal = isatty(1) != 0;
    std::FILE* prompts = resultsOnTerminal ? stdout : stderr;
    // A kernel's session outlives its calls: Ctrl-C stops a call or the program, never the session.
    session.KeepSessionAfterCtrlC();
    minikernel::LineEditor editor(stdin, prompts, minikernel::HistoryFile(minikernel::HistoryFile::ChosenPath()));
    std::fprintf(prompts, "minikernel with %s: Quit[] or Ctrl-D ends the session, Ctrl-C stops a call.\n\n",
                 program.c_str());
    for (int number = 1; !inputs.quit && !session.EndedByCtrlC();) {
        const std::optional<std::string> line = editor.ReadLine("In[" + std::to_string(number) + "]:= ");
        if (!line) {
            std::fputs("\n", prompts);
            break;
        }
        if (line->find_first_not_of(" \t") == std::string::npos) {
            continue;
        }
        if (resultsOnTerminal && format == minikernel::Format::Input) {
            session.SetResultLabel("\nOut[" + std::to_string(number) + "]= ");
        }
        Take(session.EvaluateInput(*line), inputs);
        std::fputs("\n", prompts);
        std::fflush(prompts);
        ++number;
    }
    return inputs;
}

// SIGPIPE was ignored when the process started: a reader that went away is
// then a failed write like any other, as for other programs.
bool brokenPipeIsAnError = false;

// Ends the process as a reader that went away ends a shell tool: quietly, by SIGPIPE.
[[noreturn]] void EndByBrokenPipe() {
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    std::_Exit(128 + SIGPIPE);
}

int EndByFailedOutput(const std::string& what, int error) {
    if (error == EPIPE && !brokenPipeIsAnError) {
        EndByBrokenPipe();
    }
    Complain(what);
    return exitBroken;
}

// Ends the process as Ctrl-C ends a program, so that a shell running it stops too.
[[noreturn]] void EndByCtrlC() {
    std::fflush(nullptr);
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
    std::_Exit(128 + SIGINT);
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe on either side is a failed write, not the end of the process.
    brokenPipeIsAnError = std::signal(SIGPIPE, SIG_IGN) == SIG_IGN;
    const std::optional<unsigned> codePageNumber = minikernel::CodePageOption(argc, argv);
    if (!codePageNumber) {
        Complain("--code-page takes a code page number, such as 1252 or 932");
        std::fputs(minikernel::shortUsageText, stderr);
        return exitUsage;
    }
    const minikernel::CodePage& codePage = minikernel::CodePageNumbered(*codePageNumber);
    const minikernel::ParsedOptions parsed = minikernel::ParseOptions(argc, argv, codePage);
    if (parsed.help) {
        if (std::fputs(minikernel::usageText, stdout) < 0 || std::fflush(stdout) != 0) {
            const int error = errno;
            return EndByFailedOutput(std::string("standard output could not be written (") + std::strerror(error) + ")",
                                     error);
        }
        return exitAnswered;
    }
    if (!parsed.options) {
        Complain(parsed.error);
        std::fputs(minikernel::shortUsageText, stderr);
        return exitUsage;
    }
    const minikernel::Options& options = *parsed.options;
    std::unique_ptr<minikernel::AnswerFolder> answerFolder;
    if (options.outputDir) {
        answerFolder = std::make_unique<minikernel::AnswerFolder>(*options.outputDir, options.format, codePage);
        const std::string problem = answerFolder->Make();
        if (!problem.empty()) {
            Complain(problem);
            return exitUsage;
        }
    }

    std::unique_ptr<minikernel::KernelSession> session;
    try {
        session = std::make_unique<minikernel::KernelSession>(codePage, options.format, options.trace);
        session->SetTextCodePage(*codePageNumber != 0 ? *codePageNumber : GetACP());
        if (answerFolder) {
            session->SetAnswerFolder(std::move(answerFolder));
        }
        session->Install(options.command, options.linkProtocol);
        InputsRead inputs;
        bool anyInput = false;
        for (const minikernel::Action& action : options.actions) {
            if (inputs.quit || session->EndedByCtrlC()) {
                break;
            }
            switch (action.kind) {
                case minikernel::Action::Kind::Evaluate:
                    anyInput = true;
                    Take(session->EvaluateInput(action.text), inputs);
                    break;
                case minikernel::Action::Kind::SendPacket:
                    anyInput = true;
                    session->SendPacket(*action.packet);
                    break;
                case minikernel::Action::Kind::SendMessage: session->QueueMessage(action.message); break;
            }
        }
        if (!anyInput) {
            inputs = EvaluateStandardInput(*session, options.format, options.command.front());
        }
        session->SendQueuedMessage();
        const std::string status = session->Uninstall();
        if (session->EndedByCtrlC()) {
            EndByCtrlC();
        }
        session->CheckOutput();
        if (!status.empty()) {
            Complain(options.command.front() + " " + status + " after uninstall");
            return exitBroken;
        }
        if (!inputs.allRead) {
            return exitBroken;
        }
        return session->AnyCallFailed() ? exitCallFailed : exitAnswered;
    } catch (const minikernel::OutputFailure& failure) {
        if (session && session->EndedByCtrlC()) {
            EndByCtrlC();
        }
        return EndByFailedOutput(failure.what(), failure.Error());
    } catch (const minikernel::SessionFailure& failure) {
        Complain(failure.what());
        if (session && session->EndedByCtrlC()) {
            EndByCtrlC();
        }
        return exitBroken;
    }
}
