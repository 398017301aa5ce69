#include "session/kernel_session.h"

#include <sys/wait.h>
#include <chrono>
#include <csignal>
#include <thread>

#include "language/reader.h"
#include "printers/input_form.h"
#include "session/link_reader.h"
#include "session/link_writer.h"

namespace minikernel {
namespace {

// How long a program may take to exit once its link is closed.
constexpr auto exitGrace = std::chrono::seconds(10);

// One word of the launch command line, quoted when it has to be.
std::string QuoteWord(const std::string& word) {
    if (!word.empty() && word.find_first_of(" \t\"\\") == std::string::npos) {
        return word;
    }
    std::string quoted = "\"";
    for (const char c : word) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

const char* MessageName(int message) {
    switch (message) {
        case MLTerminateMessage: return "terminate";
        case MLInterruptMessage: return "interrupt";
        case MLAbortMessage: return "abort";
        default: return "unknown";
    }
}

}  // namespace

KernelSession::KernelSession(const CodePage& codePage, Format format, bool trace)
    : codePage_(codePage),
      out_(1),
      err_(2, 4096),
      results_(MakeResultFormat(format, out_, codePage)),
      evaluator_(
          codePage, [this](std::string_view line) { PrintMessage(line); },
          [this](int index, const Expression& arguments, ResultFormat* results) {
              return Call(index, arguments, results);
          }),
      progress_(2),
      trace_(trace) {}

KernelSession::~KernelSession() {
    CloseLink();
}

void KernelSession::PrintMessage(std::string_view line) {
    out_.Flush();
    err_.Write(line);
    err_.Write("\n");
    err_.Flush();
}

void KernelSession::Trace(const char* direction, const Expression& expression) {
    if (!trace_) {
        return;
    }
    out_.Flush();
    err_.Write(direction);
    err_.Write(InputFormText(expression, codePage_));
    err_.Write("\n");
    err_.Flush();
}

void KernelSession::CloseLink() {
    if (link_ != nullptr) {
        MLClose(link_);
        link_ = nullptr;
    }
    if (environment_ != nullptr) {
        MLDeinitialize(environment_);
        environment_ = nullptr;
    }
}

std::string KernelSession::WaitForProgram() {
    if (pid_ <= 0) {
        return "did not start";
    }
    const auto deadline = std::chrono::steady_clock::now() + exitGrace;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(static_cast<pid_t>(pid_), &status, WNOHANG);
        if (done == static_cast<pid_t>(pid_)) {
            break;
        }
        if (done < 0) {
            return "could not be waited for";
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(static_cast<pid_t>(pid_), SIGKILL);
            waitpid(static_cast<pid_t>(pid_), &status, 0);
            pid_ = 0;
            return "did not exit within 10 seconds of the link closing and was killed";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = 0;
    if (trace_) {
        err_.Write("<< exit status " + std::to_string(status) + "\n");
        err_.Flush();
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status) == 0 ? std::string() : "exited with code " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "was killed by signal " + std::to_string(WTERMSIG(status));
    }
    return "ended with status " + std::to_string(status);
}

void KernelSession::Fail(const std::string& what) {
    std::string linkError;
    if (link_ != nullptr && MLError(link_) != MLEOK) {
        const char* text = MLErrorString(environment_, MLError(link_));
        linkError = " (" + std::string(text != nullptr ? text : "link error") + ")";
    }
    CloseLink();
    std::string status = WaitForProgram();
    if (status.empty()) {
        status = "exited with code 0";
    }
    throw SessionFailure(what + linkError + "; " + program_ + " " + status);
}

void KernelSession::Install(const std::vector<std::string>& command, const std::string& linkProtocol) {
    program_ = command.front();
    std::string commandLine;
    for (const std::string& word : command) {
        commandLine += (commandLine.empty() ? "" : " ") + QuoteWord(word);
    }
    environment_ = MLInitialize(nullptr);
    if (environment_ == nullptr) {
        throw SessionFailure("the link library could not be initialised");
    }
    char arg0[] = "minikernel";
    char mode[] = "-linkmode";
    char launch[] = "launch";
    char name[] = "-linkname";
    char protocolOption[] = "-linkprotocol";
    std::string protocol = linkProtocol;
    std::vector<char*> words = {arg0, mode, launch, name, commandLine.data()};
    if (!protocol.empty()) {
        words.push_back(protocolOption);
        words.push_back(protocol.data());
    }
    int error = MLEOK;
    link_ = MLOpenArgcArgv(environment_, static_cast<int>(words.size()), words.data(), &error);
    if (link_ == nullptr) {
        const char* text = MLErrorString(environment_, error);
        const std::string reason = text != nullptr ? text : "link error";
        CloseLink();
        throw SessionFailure(program_ + " could not be started: " + reason);
    }
    pid_ = MLLaunchedProcessID(link_);
    if (trace_) {
        err_.Write("<< launched " + commandLine + " as process " + std::to_string(pid_) + "\n");
        err_.Flush();
    }
    if (!MLConnect(link_)) {
        Fail(program_ + " did not connect");
    }
    for (;;) {
        const Expression part = ReadWhole("install exchange");
        Trace("<< ", part);
        if (part.IsSymbol("End")) {
            return;
        }
        if (part.Kind() == ExpressionKind::String) {
            ReadResult read = ReadExpression(part.Text(), codePage_);
            if (!read.expression) {
                Fail(program_ + " sent an evaluation text that does not read: " + read.error);
            }
            evaluator_.Evaluate(*read.expression);
            continue;
        }
        if (part.HasHead("DefineExternal", 3) && part.Argument(0).Kind() == ExpressionKind::String &&
            part.Argument(1).Kind() == ExpressionKind::String && part.Argument(2).Kind() == ExpressionKind::Integer) {
            const std::string problem = evaluator_.DefineExternal(part.Argument(0).Text(), part.Argument(1).Text(),
                                                                  static_cast<int>(part.Argument(2).IntegerValue()));
            if (!problem.empty()) {
                Fail(program_ + " could not be installed: " + problem);
            }
            continue;
        }
        Fail(program_ + " could not be installed: unexpected " + InputFormText(part, codePage_) +
             " in its install exchange");
    }
}

Expression KernelSession::ReadWhole(const char* what) {
    ExpressionBuilder builder;
    const LinkReadOutcome outcome = ReadLinkExpression(link_, builder);
    if (outcome != LinkReadOutcome::Complete) {
        Fail(std::string("the link to ") + program_ + " broke while reading its " + what);
    }
    return builder.Take();
}

bool KernelSession::EvaluateInput(std::string_view text) {
    ReadResult read = ReadExpression(text, codePage_);
    if (!read.error.empty()) {
        PrintMessage("Syntax::sntx: " + read.error + ".");
        return false;
    }
    if (read.expression) {
        evaluator_.EvaluateAndPrint(*read.expression, *results_);
    }
    return true;
}

void KernelSession::QueueMessage(int message) {
    queuedMessage_ = message;
}

void KernelSession::SendQueuedMessage() {
    if (!queuedMessage_ || link_ == nullptr) {
        return;
    }
    const int message = *queuedMessage_;
    queuedMessage_.reset();
    if (trace_) {
        err_.Write(std::string(">> message ") + MessageName(message) + "\n");
        err_.Flush();
    }
    MLPutMessage(link_, message);
}

void KernelSession::Send(const Expression& packet) {
    Trace(">> ", packet);
    const std::string problem = PutExpression(link_, packet);
    if (!problem.empty() || !MLEndPacket(link_) || !MLFlush(link_)) {
        Fail("the link to " + program_ + " broke while sending " + InputFormText(packet, codePage_));
    }
    SendQueuedMessage();
}

std::optional<Expression> KernelSession::Call(int index, const Expression& arguments, ResultFormat* results) {
    const Expression packet = Expression::Function("CallPacket", {Expression::Integer(index), arguments});
    Send(packet);
    return AwaitAnswer(results, InputFormText(packet, codePage_));
}

void KernelSession::SendPacket(const Expression& packet) {
    if (packet.HasHead("ResumePacket")) {
        // A front end's hand-over: the program's link is our parent link until it refuses.
        const char* name = MLName(link_);
        evaluator_.SetValue("$ParentLink",
                            Expression::Function("LinkObject", {Expression::String(name != nullptr ? name : ""),
                                                                Expression::Integer(1), Expression::Integer(1)}));
        Send(packet);
        AnswerOneRequest(InputFormText(packet, codePage_));
        Send(Expression::Function("SuspendPacket", {}));
        return;
    }
    Send(packet);
    AwaitAnswer(results_.get(), InputFormText(packet, codePage_));
}

void KernelSession::AnswerRequest() {
    const Expression request = ReadWhole("request");
    Trace("<< ", Expression::Function("EvaluatePacket", {request}));
    const Expression result = evaluator_.Evaluate(request);
    Send(Expression::Function("ReturnPacket", {result}));
}

void KernelSession::AnswerOneRequest(const std::string& awaited) {
    for (;;) {
        const int type = MLNextPacket(link_);
        if (type == EVALUATEPKT) {
            AnswerRequest();
            return;
        }
        if (type == ILLEGALPKT) {
            Fail("the link to " + program_ + " broke while waiting for its answer to " + awaited);
        }
        const Expression ignored = ReadWhole("packet");
        Trace("<< ", ignored);
        MLNewPacket(link_);
    }
}

std::optional<Expression> KernelSession::AwaitAnswer(ResultFormat* results, const std::string& awaited) {
    for (;;) {
        const int type = MLNextPacket(link_);
        if (type == EVALUATEPKT) {
            AnswerRequest();
            continue;
        }
        if (type == ILLEGALPKT) {
            if (PacketWasAbandoned(link_) && MLClearError(link_)) {
                continue;
            }
            Fail("the link to " + program_ + " broke while waiting for its answer to " + awaited);
        }
        if (type != RETURNPKT) {
            const Expression ignored = ReadWhole("packet");
            Trace("<< ", ignored);
            MLNewPacket(link_);
            continue;
        }

        ExpressionBuilder builder;
        OutputBuffer& traceOut = err_;
        InputFormPrinter tracePrinter(traceOut, codePage_);
        ExpressionSink* printed = results != nullptr ? static_cast<ExpressionSink*>(results) : &builder;
        TeeSink tee(*printed, tracePrinter);
        ExpressionSink& sink = trace_ ? static_cast<ExpressionSink&>(tee) : *printed;
        if (results != nullptr) {
            results->BeginResult();
        }
        if (trace_) {
            out_.Flush();
            err_.Write("<< ReturnPacket[");
        }
        const LinkReadOutcome outcome = ReadLinkExpression(link_, sink, results != nullptr ? &progress_ : nullptr);
        progress_.Finish();
        if (outcome == LinkReadOutcome::Abandoned) {
            if (results != nullptr) {
                results->AbandonResult();
            }
            if (trace_) {
                err_.Write(" (abandoned by the program)\n");
                err_.Flush();
            }
            if (!MLClearError(link_)) {
                Fail("the link to " + program_ + " could not be recovered after an abandoned answer");
            }
            continue;
        }
        if (outcome == LinkReadOutcome::Failed) {
            if (results != nullptr) {
                results->AbandonResult();
            }
            if (trace_) {
                err_.Write("\n");
                err_.Flush();
            }
            Fail("the link to " + program_ + " broke while reading its answer to " + awaited);
        }
        if (trace_) {
            err_.Write("]\n");
            err_.Flush();
        }
        MLNewPacket(link_);
        if (results != nullptr) {
            results->EndResult();
            return std::nullopt;
        }
        return builder.Take();
    }
}

std::string KernelSession::Uninstall() {
    if (link_ == nullptr) {
        return {};
    }
    SendQueuedMessage();
    if (trace_) {
        err_.Write(">> message terminate\n");
        err_.Flush();
    }
    MLPutMessage(link_, MLTerminateMessage);
    CloseLink();
    return WaitForProgram();
}

}  // namespace minikernel
