// The kernel's side of one installed program: launch, install exchange,
// calls and the program's requests while they are served, uninstall.
#pragma once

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
#include "session/progress_bar.h"

namespace minikernel {

// The program could not be started or installed, or its link broke.
class SessionFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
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
    // Reads, evaluates and prints one input; false when it does not read.
    bool EvaluateInput(std::string_view text);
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

    void PrintMessage(std::string_view line);

  private:
    std::optional<Expression> Call(int index, const Expression& arguments, ResultFormat* results);
    void Send(const Expression& packet);
    // Serves the program's requests until its answer, which goes into results
    // (nullopt) or is returned.
    std::optional<Expression> AwaitAnswer(ResultFormat* results, const std::string& awaited);
    // Serves requests until one has been answered.
    void AnswerOneRequest(const std::string& awaited);
    void AnswerRequest();
    Expression ReadWhole(const char* packetName);
    [[noreturn]] void Fail(const std::string& what);
    void Trace(const char* direction, const Expression& expression);
    std::string WaitForProgram();
    void CloseLink();

    const CodePage& codePage_;
    OutputBuffer out_;
    OutputBuffer err_;
    std::unique_ptr<ResultFormat> results_;
    Evaluator evaluator_;
    ProgressBar progress_;
    bool trace_;
    MLENV environment_ = nullptr;
    MLINK link_ = nullptr;
    long pid_ = 0;
    std::string program_;
    std::optional<int> queuedMessage_;
};

}  // namespace minikernel
