#include "session/ctrl_c.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <csignal>
#include <cstring>

namespace minikernel::ctrl_c {
namespace {

volatile std::sig_atomic_t presses = 0;
volatile std::sig_atomic_t atPrompt = 0;
volatile std::sig_atomic_t promptInterrupted = 0;
volatile std::sig_atomic_t programPid = 0;
volatile std::sig_atomic_t inCall = 0;
volatile std::sig_atomic_t keepSession = 0;
// The handler's word to a waiting read: {read end, write end}.
int promptPipe[2] = {-1, -1};
// SIGINT was ignored when the process started, as a shell has it for a job in the background.
bool ignoredFromStart = false;

// The notes are written by the handler, so they are made beforehand.
constexpr std::size_t noteSize = 512;
char notes[3][noteSize];
std::size_t noteLengths[3];

extern "C" void OnInterrupt(int) {
    if (atPrompt != 0) {
        promptInterrupted = 1;
        [[maybe_unused]] const ssize_t written = ::write(promptPipe[1], "!", 1);
        return;
    }
    const int press = presses + 1;
    presses = press;
    if (inCall != 0 && press <= 3) {
        if (press == 3) {
            if (programPid <= 0) {
                return;
            }
            kill(static_cast<pid_t>(programPid), SIGKILL);
        }
        [[maybe_unused]] const ssize_t written = ::write(2, notes[press - 1], noteLengths[press - 1]);
        return;
    }
    if (press >= 4 && keepSession == 0) {
        signal(SIGINT, SIG_DFL);
        raise(SIGINT);
    }
}

void Handle(bool restart) {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = restart ? SA_RESTART : 0;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

void MakeNote(int press, const std::string& text) {
    // On a terminal the note replaces a progress bar's line; the bar comes back below it.
    const std::string line = (isatty(2) != 0 ? "\r\033[K" : "") + text + "\n";
    const std::size_t length = line.size() < noteSize ? line.size() : noteSize - 1;
    std::memcpy(notes[press], line.data(), length);
    noteLengths[press] = length;
}

}  // namespace

void ShieldLaunch() {
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (sigaction(SIGINT, &ignore, &previous) == 0 && previous.sa_handler == SIG_IGN) {
        ignoredFromStart = true;
    }
}

void Watch(long pid, const std::string& programName) {
    MakeNote(0, "minikernel: Ctrl-C: aborted; " + programName +
                    " still reads its data set to the end, and the answer is dropped; a second Ctrl-C ends " +
                    programName + " at once");
    MakeNote(1, "minikernel: Ctrl-C: " + programName + " was asked to end; a third Ctrl-C kills it");
    MakeNote(2, "minikernel: Ctrl-C: " + programName + " was killed");
    programPid = static_cast<std::sig_atomic_t>(pid);
    if (!ignoredFromStart) {
        Handle(true);
    }
}

void ProgramGone() {
    programPid = 0;
}

void KeepSession() {
    keepSession = 1;
}

void StartInput() {
    presses = 0;
}

int Presses() {
    return presses;
}

void EnterCall() {
    inCall = 1;
}

void LeaveCall() {
    inCall = 0;
}

bool InCall() {
    return inCall != 0;
}

void EnterPrompt() {
    if (ignoredFromStart) {
        return;
    }
    if (promptPipe[0] < 0 && pipe2(promptPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        promptPipe[0] = promptPipe[1] = -1;
    }
    char stale[16];
    while (promptPipe[0] >= 0 && ::read(promptPipe[0], stale, sizeof stale) > 0) {
    }
    promptInterrupted = 0;
    atPrompt = 1;
    // Without restarting, a press ends the terminal read that waits for the line.
    Handle(false);
}

void LeavePrompt() {
    if (ignoredFromStart) {
        return;
    }
    Handle(true);
    atPrompt = 0;
}

bool TakePromptInterrupt() {
    const bool taken = promptInterrupted != 0;
    promptInterrupted = 0;
    return taken;
}

int PromptInterruptDescriptor() {
    return promptPipe[0];
}

}  // namespace minikernel::ctrl_c
