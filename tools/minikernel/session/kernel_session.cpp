#include "session/kernel_session.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <utility>

#include "language/reader.h"
#include "printers/input_form.h"
#include "session/answer_notes.h"
#include "session/ctrl_c.h"
#include "session/link_reader.h"
#include "session/link_writer.h"
#include "session/message_notes.h"
#include "session/program_exit.h"
#include "windows_command_line.h"

namespace minikernel {
namespace {

// How long a program may take to exit once its link is closed.
constexpr auto exitGrace = std::chrono::seconds(10);

// The session whose link the yield function serves.
KernelSession* yieldingSession = nullptr;

// A bar on standard error mixes with the data when that reaches the same
// terminal: directly, or through a pipe to a program that prints it.
bool BarCannotMixWithData(Format format, bool trace) {
    if (trace || isatty(2) == 0) {
        return false;
    }
    if (format == Format::None) {
        return true;
    }
    struct stat status {};
    if (fstat(1, &status) != 0) {
        return false;
    }
    return S_ISREG(status.st_mode) || S_ISBLK(status.st_mode) || (S_ISCHR(status.st_mode) && isatty(1) == 0);
}

bool IsQuit(const Expression& input) {
    for (const char* name : {"Quit", "Exit"}) {
        if (input.IsSymbol(name) || input.HasHead(name, 0)) {
            return true;
        }
    }
    return false;
}

std::string Grouped(std::size_t number) {
    std::string digits = std::to_string(number);
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

// Lines of a long result that a terminal shows: its first and last parts.
constexpr std::size_t elidedResultLines = 12;

// How much of a result fits the terminal standard output is, or 0 when it is
// no terminal (files and pipes get everything) or the form is no InputForm.
std::size_t ElisionCharacters(Format format) {
    winsize size{};
    if (format != Format::Input || isatty(1) == 0) {
        return 0;
    }
    const std::size_t columns = ioctl(1, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
    return columns * elidedResultLines;
}

const char* MessageName(int message) {
    switch (message) {
        case MLTerminateMessage: return "terminate";
        case MLInterruptMessage: return "interrupt";
        case MLAbortMessage: return "abort";
        default: return "unknown";
    }
}

// Whether the rest of an answer is let go by: after the first Ctrl-C.
class AnswerDrop {
  public:
    void Drop() { dropped_ = true; }
    bool Dropped() const { return dropped_; }

  private:
    bool dropped_ = false;
};

// Takes the tokens of an answer for its notes, and hands them on to what prints
// or keeps it until it is dropped, and to the trace, if Traced, all along. Printed
// is that sink's own class where it is known, so that its functions are called
// directly: the reader's calls of these are inline, and an answer's token
// reaches its printer through the one virtual call of its ResultFormat. (That
// the trace is a parameter spares every token the test for it: 11 M of 400 M
// instructions of the kernel for 200,000 rows of sasgen --bench data in CSV.)
template <typename Printed, bool Traced>
class AnswerSink final {
  public:
    AnswerSink(AnswerNotes& notes, const AnswerDrop& drop, Printed& printed, ExpressionSink* trace)
        : notes_(notes), drop_(drop), printed_(printed), trace_(trace) {}
    void Function(std::size_t count) {
        notes_.Function(count);
        if (!drop_.Dropped()) {
            printed_.Function(count);
        }
        if constexpr (Traced) {
            trace_->Function(count);
        }
    }
    void Symbol(std::string_view name) {
        notes_.Symbol(name);
        if (!drop_.Dropped()) {
            printed_.Symbol(name);
        }
        if constexpr (Traced) {
            trace_->Symbol(name);
        }
    }
    void String(std::string_view text) {
        notes_.String(text);
        if (!drop_.Dropped()) {
            printed_.String(text);
        }
        if constexpr (Traced) {
            trace_->String(text);
        }
    }
    void Integer(int64_t value) {
        notes_.Number();
        if (!drop_.Dropped()) {
            printed_.Integer(value);
        }
        if constexpr (Traced) {
            trace_->Integer(value);
        }
    }
    void Real(double value) {
        notes_.Number();
        if (!drop_.Dropped()) {
            printed_.Real(value);
        }
        if constexpr (Traced) {
            trace_->Real(value);
        }
    }

  private:
    AnswerNotes& notes_;
    const AnswerDrop& drop_;
    Printed& printed_;
    ExpressionSink* trace_;
};

// Hands on the first token of an answer only, to a format that needs no more. An
// answer read for --format none is spared a virtual call per token (15 M of 85 M
// instructions of the kernel for 200,000 rows of sasgen --bench data).
class FirstTokenOnly final {
  public:
    explicit FirstTokenOnly(ResultFormat& format) : format_(format) {}
    void Function(std::size_t count) {
        if (First()) {
            format_.Function(count);
        }
    }
    void Symbol(std::string_view name) {
        if (First()) {
            format_.Symbol(name);
        }
    }
    void String(std::string_view text) {
        if (First()) {
            format_.String(text);
        }
    }
    void Integer(int64_t value) {
        if (First()) {
            format_.Integer(value);
        }
    }
    void Real(double value) {
        if (First()) {
            format_.Real(value);
        }
    }

  private:
    bool First() { return !std::exchange(given_, true); }

    ResultFormat& format_;
    bool given_ = false;
};

// Reads an answer off the link into printed, through an AnswerSink.
template <typename Printed>
LinkReadOutcome ReadAnswer(MLINK link, AnswerNotes& notes, const AnswerDrop& drop, Printed& printed,
                           ExpressionSink* trace, PartWatcher& watcher) {
    if (trace != nullptr) {
        AnswerSink<Printed, true> sink(notes, drop, printed, trace);
        return ReadLinkExpression(link, sink, &watcher);
    }
    AnswerSink<Printed, false> sink(notes, drop, printed, nullptr);
    return ReadLinkExpression(link, sink, &watcher);
}

}  // namespace

// Thrown out of the reading of an answer once Ctrl-C has asked the program to end.
struct CallEndedByCtrlC {};
// Thrown out of the evaluation that Ctrl-C aborted: it answers $Aborted and assigns nothing.
struct EvaluationAborted {};

// While a call is served: the presses act on the program, and the call's path names it in messages.
class ServingCall {
  public:
    explicit ServingCall(std::optional<std::string>& callPath) : callPath_(callPath) { ctrl_c::EnterCall(); }
    ~ServingCall() {
        ctrl_c::LeaveCall();
        callPath_.reset();
    }
    ServingCall(const ServingCall&) = delete;
    ServingCall& operator=(const ServingCall&) = delete;

  private:
    std::optional<std::string>& callPath_;
};

// Thrown out of the reading of an answer once its output can no longer be written.
struct OutputNotWritable {};

// Counts the parts of an answer for its progress bar and its printer, and
// passes on Ctrl-C while a long answer streams in: after the first press
// what was printed of it is taken back and the rest is dropped. It stops the
// reading once the output has failed.
class KernelSession::AnswerWatcher final : public PartWatcher {
  public:
    AnswerWatcher(KernelSession& session, ResultFormat* results, AnswerDrop& drop, std::string awaited)
        : session_(session), results_(results), drop_(drop), awaited_(std::move(awaited)) {}
    void Start(std::size_t parts) override {
        parts_ = parts;
        session_.progress_.Start(parts);
    }
    void PartEnded() override {
        session_.progress_.Advance();
        // One look for the usual case: no press.
        if (ctrl_c::Presses() != 0 || session_.ctrlCForwarded_ != 0) {
            TakePresses();
        }
        if (results_ != nullptr && !drop_.Dropped()) {
            results_->PartEnded();
        }
        if (session_.OutputFailed()) {
            throw OutputNotWritable{};
        }
    }
    void Finish() override { session_.progress_.Finish(); }
    std::size_t Parts() const { return parts_; }

  private:
    void TakePresses() {
        if (ctrl_c::Presses() != session_.ctrlCForwarded_) {
            session_.ForwardCtrlC();
        }
        // The rest of the answer is not wanted; the program ends sooner when nobody reads it.
        // Also when both presses were forwarded while the link waited, which left no press new here.
        if (ctrl_c::Presses() >= 2) {
            throw CallEndedByCtrlC{};
        }
        if (ctrl_c::Presses() > 0 && !drop_.Dropped()) {
            drop_.Drop();
            if (results_ != nullptr) {
                session_.NoteCut(results_->AbandonResult(), parts_, awaited_);
            }
        }
    }

    KernelSession& session_;
    ResultFormat* results_;
    AnswerDrop& drop_;
    std::string awaited_;
    std::size_t parts_ = 0;
};

int YieldToCtrlC(MLINK, MLYieldParameters) {
    if (yieldingSession != nullptr) {
        yieldingSession->ForwardCtrlC();
    }
    // A program asked to end may not look at its link for long: the wait for it ends here.
    return ctrl_c::InCall() && ctrl_c::Presses() >= 2 ? 1 : 0;
}

KernelSession::KernelSession(const CodePage& codePage, Format format, bool trace)
    : codePage_(codePage),
      out_(1),
      err_(2, 4096),
      results_(MakeResultFormat(format, out_, codePage)),
      stoppableResults_(*results_),
      evaluator_(
          codePage, [this](std::string_view line) { PrintMessage(line); },
          [this](int index, const Expression& arguments, ResultFormat* results) {
              return Call(index, arguments, results);
          }),
      progress_(2, BarCannotMixWithData(format, trace)),
      format_(format),
      trace_(trace) {}

KernelSession::~KernelSession() {
    CloseLink();
}

void KernelSession::KeepSessionAfterCtrlC() {
    keepSession_ = true;
    ctrl_c::KeepSession();
}

void KernelSession::PrintMessage(std::string_view line) {
    out_.Flush();
    err_.Write(line);
    err_.Write("\n");
    ++messagesIssued_;
    if (callPath_) {
        for (const std::string& note : PathNotes(line, *callPath_, codePage_, pathsOnThisHost_)) {
            err_.Write(note);
            err_.Write("\n");
        }
    }
    err_.Flush();
}

void KernelSession::CheckOutput(const std::string& during) {
    if (!OutputFailed()) {
        return;
    }
    const bool onOutput = out_.WriteError() != 0;
    const int error = onOutput ? out_.WriteError() : err_.WriteError();
    std::string what = std::string(onOutput ? "standard output" : "standard error") + " could not be written (" +
                       std::strerror(error) + ")" + during;
    if (link_ != nullptr) {
        // As a kernel that quits: the program is not to go on writing an answer nobody reads.
        TraceText(">> message terminate");
        MLPutMessage(link_, MLTerminateMessage);
        CloseLink();
        const std::string status = WaitForProgram();
        what += "; " + program_ + " " + (status.empty() ? "exited with code 0" : status);
    }
    throw OutputFailure(what, error);
}

void KernelSession::PrintNote(const std::string& line) {
    out_.Flush();
    err_.Write(line);
    err_.Write("\n");
    err_.Flush();
}

void KernelSession::SetAnswerFolder(std::unique_ptr<AnswerFolder> folder) {
    answerFolder_ = std::move(folder);
    // Standard output then holds only file names, between answers.
    progress_ = ProgressBar(2, !trace_ && isatty(2) != 0);
}

void KernelSession::TraceText(const std::string& line) {
    if (!trace_) {
        return;
    }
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
        if (yieldingSession == this) {
            yieldingSession = nullptr;
        }
        MLClose(link_);
        link_ = nullptr;
        sending_ = false;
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
    int status = 0;
    const ProgramExit exit =
        AwaitProgramExit(static_cast<pid_t>(pid_), std::chrono::steady_clock::now() + exitGrace, status);
    if (exit == ProgramExit::Unwaitable) {
        return "could not be waited for";
    }
    if (exit == ProgramExit::StillRunning) {
        kill(static_cast<pid_t>(pid_), SIGKILL);
        waitpid(static_cast<pid_t>(pid_), &status, 0);
        ctrl_c::ProgramGone();
        pid_ = 0;
        return "did not exit within 10 seconds of the link closing and was killed";
    }
    ctrl_c::ProgramGone();
    pid_ = 0;
    TraceText("<< exit status " + std::to_string(status));
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status) == 0 ? std::string() : "exited with code " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "was killed by signal " + std::to_string(WTERMSIG(status));
    }
    return "ended with status " + std::to_string(status);
}

void KernelSession::Fail(const std::string& what) {
    if (ctrl_c::Presses() >= 2) {
        EndProgramByCtrlC(what);
    }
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
    command_ = command;
    linkProtocol_ = linkProtocol;
    // A program over TCPIP runs under Wine, whose drives are not ours.
    pathsOnThisHost_ = linkProtocol != "TCPIP";
    std::string commandLine;
    for (const std::string& word : command) {
        win32::AppendCommandWord(commandLine, word);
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
    ctrl_c::ShieldLaunch();
    link_ = MLOpenArgcArgv(environment_, static_cast<int>(words.size()), words.data(), &error);
    if (link_ == nullptr) {
        const char* text = MLErrorString(environment_, error);
        const std::string reason = text != nullptr ? text : "link error";
        CloseLink();
        throw SessionFailure(program_ + " could not be started: " + reason);
    }
    pid_ = MLLaunchedProcessID(link_);
    ctrl_c::Watch(pid_, program_.substr(program_.rfind('/') + 1));
    yieldingSession = this;
    MLSetYieldFunction(link_, YieldToCtrlC);
    TraceText("<< launched " + commandLine + " as process " + std::to_string(pid_));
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
            const std::string pattern(part.Argument(0).Text());
            const int index = static_cast<int>(part.Argument(2).IntegerValue());
            const std::string definition = InputFormText(part, codePage_);
            if (std::find(definitionsMade_.begin(), definitionsMade_.end(), definition) != definitionsMade_.end()) {
                continue;
            }
            definitionsMade_.push_back(definition);
            const std::string problem = evaluator_.DefineExternal(pattern, part.Argument(1).Text(), index);
            if (!problem.empty()) {
                Fail(program_ + " could not be installed: " + problem);
            }
            installedNames_[index] = pattern.substr(0, pattern.find('['));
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

InputOutcome KernelSession::EvaluateInput(std::string_view text) {
    ctrl_c::StartInput();
    ctrlCForwarded_ = 0;
    evaluator_.ElideBeyond(ElisionCharacters(format_));
    ReadResult read = ReadExpression(text, codePage_);
    if (!read.error.empty()) {
        PrintMessage("Syntax::sntx: " + Visible(read.error) + ".");
        return InputOutcome::DidNotRead;
    }
    if (read.expression) {
        if (IsQuit(*read.expression)) {
            return InputOutcome::Quit;
        }
        try {
            evaluator_.EvaluateAndPrint(*read.expression, stoppableResults_);
        } catch (const EvaluationAborted&) {
            PrintResult(Expression::Symbol("$Aborted"), *results_);
        } catch (const PrintingStopped&) {
            results_->AbandonResult();
            PrintMessage("minikernel: Ctrl-C: the printing was stopped");
            PrintResult(Expression::Symbol("$Aborted"), *results_);
        }
    }
    CheckOutput();
    return InputOutcome::Evaluated;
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
    TraceText(std::string(">> message ") + MessageName(message));
    sending_ = true;
    MLPutMessage(link_, message);
    sending_ = false;
}

void KernelSession::ForwardCtrlC() {
    // Not while a packet or message is part sent: a message would land inside it.
    if (sending_ || link_ == nullptr) {
        return;
    }
    const int wanted = std::min(ctrl_c::Presses(), 2);
    while (ctrlCForwarded_ < wanted) {
        ++ctrlCForwarded_;
        const int message = ctrlCForwarded_ == 1 ? MLAbortMessage : MLTerminateMessage;
        TraceText(std::string(">> message ") + MessageName(message));
        sending_ = true;
        MLPutMessage(link_, message);
        sending_ = false;
    }
}

void KernelSession::Send(const Expression& packet) {
    Trace(">> ", packet);
    sending_ = true;
    const std::string problem = PutExpression(link_, packet);
    if (!problem.empty() || !MLEndPacket(link_) || !MLFlush(link_)) {
        Fail("the link to " + program_ + " broke while sending " + InputFormText(packet, codePage_));
    }
    sending_ = false;
    SendQueuedMessage();
}

std::optional<Expression> KernelSession::Call(int index, const Expression& arguments, ResultFormat* results) {
    if (ctrl_c::Presses() > 0) {
        throw EvaluationAborted{};
    }
    const ServingCall serving(callPath_);
    if (link_ == nullptr) {
        Install(command_, linkProtocol_);
    }
    const Expression packet = Expression::Function("CallPacket", {Expression::Integer(index), arguments});
    // The call as it was written: Veldrin["..."] for CallPacket[0, {"..."}].
    std::string call = InputFormText(packet, codePage_);
    const auto name = installedNames_.find(index);
    if (name != installedNames_.end() && arguments.HasHead("List")) {
        const std::string listed = InputFormText(arguments, codePage_);
        call = name->second + "[" + listed.substr(1, listed.size() - 2) + "]";
    }
    if (arguments.HasHead("List") && arguments.ArgumentCount() > 0 &&
        arguments.Argument(0).Kind() == ExpressionKind::String) {
        callPath_ = std::string(arguments.Argument(0).Text());
    }
    if (answerFolder_ && results != nullptr && callPath_) {
        Expression filed = CallIntoFile(packet, call);
        callPath_.reset();
        return filed;
    }
    Send(packet);
    return AwaitAnswer(results, call);
}

void KernelSession::EndProgramByCtrlC(const std::string& awaited) {
    ForwardCtrlC();
    CloseLink();
    std::string status = WaitForProgram();
    if (!keepSession_) {
        endedByCtrlC_ = true;
        throw SessionFailure("Ctrl-C ended the call " + awaited + "; " + program_ + " " +
                             (status.empty() ? "exited with code 0" : status));
    }
    const std::string name = program_.substr(program_.rfind('/') + 1);
    PrintMessage("minikernel: " + name + " has ended" + (status.empty() ? "" : " (it " + status + ")") +
                 "; the session goes on, and the next call starts " + name + " again");
    throw EvaluationAborted{};
}

Expression KernelSession::CallIntoFile(const Expression& packet, const std::string& call) {
    AnswerFolder::Opened opened = answerFolder_->Open(*callPath_);
    if (!opened.file) {
        PrintNote("minikernel: " + opened.problem + "; " + Visible(call) + " was not sent");
        anyCallFailed_ = true;
        return Expression::Symbol("$Failed");
    }
    AnswerFile& file = *opened.file;
    if (!opened.taken.empty()) {
        PrintNote("minikernel: " + opened.taken + " holds an earlier answer of this session; the answer to " +
                  Visible(call) + " goes to " + file.Path().filename().string());
    }
    Send(packet);
    AwaitAnswer(&file.Results(), call);
    if (file.Results().Failed()) {
        return Expression::Symbol("$Failed");
    }
    const std::string problem = file.Keep();
    if (!problem.empty()) {
        PrintNote("minikernel: the answer to " + Visible(call) + " is lost: " + problem);
        anyCallFailed_ = true;
        return Expression::Symbol("$Failed");
    }
    return Expression::String(file.Path().string());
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
    ctrl_c::StartInput();
    ctrlCForwarded_ = 0;
    Send(packet);
    const ServingCall serving(callPath_);
    try {
        AwaitAnswer(results_.get(), InputFormText(packet, codePage_));
    } catch (const EvaluationAborted&) {
        PrintResult(Expression::Symbol("$Aborted"), *results_);
    }
}

void KernelSession::AnswerRequest() {
    const Expression request = ReadWhole("request");
    Trace("<< ", Expression::Function("EvaluatePacket", {request}));
    const int messagesBefore = messagesIssued_;
    const Expression result = evaluator_.Evaluate(request);
    if (messagesIssued_ != messagesBefore) {
        // What the program said of the failure beside its message.
        for (const std::string& note : DetailNotes(result)) {
            err_.Write(note);
            err_.Write("\n");
        }
        err_.Flush();
    }
    Send(Expression::Function("ReturnPacket", {result}));
}

void KernelSession::NoteCut(const CutResult& cut, std::size_t parts, const std::string& awaited) {
    if (!cut.leftInOutput) {
        return;
    }
    // The first part is the table's header.
    const std::string kept =
        cut.wholeParts == 0 ? "only the beginning of it"
                            : Grouped(cut.wholeParts - 1) + " of its " + Grouped(parts > 0 ? parts - 1 : 0) + " rows";
    PrintMessage("minikernel: the answer to " + Visible(awaited) + " was cut short; standard output keeps " + kept +
                 ", up to byte " + Grouped(cut.endsAtByte) + ", where its line was ended");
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
        ForwardCtrlC();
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
        AnswerNotes notes(textCodePage_);
        AnswerDrop droppable;
        // An answer that comes after the first Ctrl-C is read and dropped.
        if (ctrl_c::Presses() > 0) {
            droppable.Drop();
        } else if (results != nullptr) {
            results->BeginResult();
        }
        if (trace_) {
            out_.Flush();
            err_.Write("<< ReturnPacket[");
        }
        AnswerWatcher watcher(*this, droppable.Dropped() ? nullptr : results, droppable, awaited);
        ExpressionSink* const trace = trace_ ? &tracePrinter : nullptr;
        LinkReadOutcome outcome = LinkReadOutcome::Failed;
        bool endedByCtrlC = false;
        try {
            if (results == nullptr) {
                outcome = ReadAnswer(link_, notes, droppable, builder, trace, watcher);
            } else if (ResultFormat& printing = results->ForCallAnswer(); printing.NeedsFirstTokenOnly()) {
                FirstTokenOnly first(printing);
                outcome = ReadAnswer(link_, notes, droppable, first, trace, watcher);
            } else {
                outcome = ReadAnswer(link_, notes, droppable, printing, trace, watcher);
            }
        } catch (const CallEndedByCtrlC&) {
            endedByCtrlC = true;
        } catch (const OutputNotWritable&) {
            // CheckOutput below says what failed and ends the session.
        }
        progress_.Finish();
        if (outcome != LinkReadOutcome::Complete) {
            if (trace_) {
                err_.Write(outcome == LinkReadOutcome::Abandoned ? " (abandoned by the program)\n" : "\n");
                err_.Flush();
            }
            if (results != nullptr && !droppable.Dropped()) {
                const CutResult cut = results->AbandonResult();
                if (!OutputFailed()) {
                    NoteCut(cut, watcher.Parts(), awaited);
                }
            }
            CheckOutput(" while printing the answer to " + Visible(awaited));
            if (endedByCtrlC) {
                EndProgramByCtrlC(awaited);
            }
            if (outcome == LinkReadOutcome::Failed) {
                Fail("the link to " + program_ + " broke while reading its answer to " + awaited);
            }
            if (!MLClearError(link_)) {
                Fail("the link to " + program_ + " could not be recovered after an abandoned answer");
            }
            continue;
        }
        if (trace_) {
            err_.Write("]\n");
            err_.Flush();
        }
        MLNewPacket(link_);
        if (droppable.Dropped()) {
            throw EvaluationAborted{};
        }
        std::optional<Expression> answer;
        if (results != nullptr) {
            results->EndResult();
            CheckOutput(" while printing the answer to " + Visible(awaited));
            anyCallFailed_ = anyCallFailed_ || results->Failed();
        } else {
            answer = builder.Take();
            anyCallFailed_ = anyCallFailed_ || answer->IsSymbol("$Failed");
        }
        for (const std::string& line : notes.Lines(Visible(awaited))) {
            PrintNote(line);
        }
        return answer;
    }
}

std::string KernelSession::Uninstall() {
    if (link_ == nullptr) {
        return {};
    }
    SendQueuedMessage();
    TraceText(">> message terminate");
    MLPutMessage(link_, MLTerminateMessage);
    CloseLink();
    return WaitForProgram();
}

}  // namespace minikernel
