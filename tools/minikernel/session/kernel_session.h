// The kernel's side of one installed program: launch, install exchange,
// calls and the program's requests while they are served, uninstall.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "language/code_page.h"
#include "language/evaluator.h"
#include "mathlink_extensions.h"
#include "printers/output_buffer.h"
#include "printers/result_format.h"
#include "session/answer_folder.h"
#include "session/progress_bar.h"
#include "session/stoppable_results.h"

namespace minikernel {

// The program could not be started or installed, or its link broke.
class SessionFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A write to standard output or standard error failed; the program was ended.
class OutputFailure : public SessionFailure {
  public:
    OutputFailure(const std::string& what, int error) : SessionFailure(what), error_(error) {}
    // The write's errno: EPIPE when the reader went away.
    int Error() const { return error_; }

  private:
    int error_;
};

enum class InputOutcome {
    Evaluated,
    // A syntax error, reported on standard error.
    DidNotRead,
    // Quit or Exit: the session is to end.
    Quit,
};

class KernelSession {
  public:
    KernelSession(const CodePage& codePage, Format format, bool trace);
    ~KernelSession();
    KernelSession(const KernelSession&) = delete;
    KernelSession& operator=(const KernelSession&) = delete;

    // Starts the program over a launched link (of the library's default
    // protocol when linkProtocol is empty) and reads its install exchange.
    void Install(const std::vector<std::string>& command, const std::string& linkProtocol);
    // Reads, evaluates and prints one input.
    InputOutcome EvaluateInput(std::string_view text);
    // Sends a packet as it stands and prints the answer; a resume packet's
    // request is answered, then the hand-over ends with SuspendPacket[].
    void SendPacket(const Expression& packet);
    // Sent right after the next packet goes out.
    void QueueMessage(int message);
    // Sends a queued message now, when no packet followed it.
    void SendQueuedMessage();
    // Terminate message, close, wait: the program's exit status text, empty
    // when it exited with code 0.
    std::string Uninstall();

    // Each call's answer then goes to its own file in the folder, and its
    // result on standard output is the file's path.
    void SetAnswerFolder(std::unique_ptr<AnswerFolder> folder);
    // The code page of the program's texts, for the note on what it could not hold.
    void SetTextCodePage(unsigned number) { textCodePage_ = number; }

    // Written before each result that prints something.
    void SetResultLabel(std::string label) { results_->SetLabel(std::move(label)); }
    // A call of the program has answered $Failed.
    bool AnyCallFailed() const { return anyCallFailed_; }
    // Ctrl-C was pressed twice: the program was told to end, so must the session.
    bool EndedByCtrlC() const { return endedByCtrlC_; }
    // From now on a program that Ctrl-C ended leaves the session going: the
    // evaluation answers $Aborted and the next call starts the program again.
    void KeepSessionAfterCtrlC();

    void PrintMessage(std::string_view line);
    // Throws OutputFailure, having ended the program, once a write has failed;
    // during says when, for its text (" while printing the answer to ...").
    void CheckOutput(const std::string& during = "");

  private:
    class AnswerWatcher;
    friend int YieldToCtrlC(MLINK, MLYieldParameters);

    std::optional<Expression> Call(int index, const Expression& arguments, ResultFormat* results);
    // Ends the program that a second Ctrl-C asked to end, and the evaluation with it.
    [[noreturn]] void EndProgramByCtrlC(const std::string& awaited);
    // The call's answer into its file: the file's path, or $Failed.
    Expression CallIntoFile(const Expression& packet, const std::string& call);
    // A line of the minikernel's own on standard error.
    void PrintNote(const std::string& line);
    void Send(const Expression& packet);
    // Serves the program's requests until its answer, which goes into results
    // (nullopt) or is returned.
    std::optional<Expression> AwaitAnswer(ResultFormat* results, const std::string& awaited);
    // Serves requests until one has been answered.
    void AnswerOneRequest(const std::string& awaited);
    void AnswerRequest();
    // Says on standard error what stayed in the output of an answer cut short.
    void NoteCut(const CutResult& cut, std::size_t parts, const std::string& awaited);
    // Sends the messages that Ctrl-C presses ask for and have not been sent.
    void ForwardCtrlC();
    Expression ReadWhole(const char* packetName);
    [[noreturn]] void Fail(const std::string& what);
    void Trace(const char* direction, const Expression& expression);
    void TraceText(const std::string& line);
    bool OutputFailed() const { return out_.WriteError() != 0 || err_.WriteError() != 0; }
    std::string WaitForProgram();
    void CloseLink();

    const CodePage& codePage_;
    OutputBuffer out_;
    OutputBuffer err_;
    std::unique_ptr<ResultFormat> results_;
    StoppableResults stoppableResults_;
    Evaluator evaluator_;
    ProgressBar progress_;
    Format format_;
    bool trace_;
    MLENV environment_ = nullptr;
    MLINK link_ = nullptr;
    long pid_ = 0;
    std::string program_;
    // How the program was started, to start it again after Ctrl-C ended it.
    std::vector<std::string> command_;
    std::string linkProtocol_;
    // The definitions its install exchange made, as text, so that a new start makes none twice.
    std::vector<std::string> definitionsMade_;
    // The functions the program installed, by definition index.
    std::map<int, std::string> installedNames_;
    std::optional<int> queuedMessage_;
    // The path of the call being served, for the messages about it.
    std::optional<std::string> callPath_;
    std::unique_ptr<AnswerFolder> answerFolder_;
    unsigned textCodePage_ = 65001;
    bool pathsOnThisHost_ = true;
    int messagesIssued_ = 0;
    bool anyCallFailed_ = false;
    bool sending_ = false;
    int ctrlCForwarded_ = 0;
    bool keepSession_ = false;
    bool endedByCtrlC_ = false;
};

}  // namespace minikernel
