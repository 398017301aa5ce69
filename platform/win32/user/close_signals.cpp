#include "close_signals.h"

#include <array>
#include <csignal>

namespace win32::user {
namespace {

constexpr std::array kCloseSignals{SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t closeRequested = 0;
std::array<struct sigaction, kCloseSignals.size()> previousActions{};
std::array<bool, kCloseSignals.size()> watched{};

extern "C" void NoteCloseRequest(int) {
    closeRequested = 1;
}

}  // namespace

void WatchCloseSignals() {
    for (size_t i = 0; i < kCloseSignals.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = NoteCloseRequest;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        if (sigaction(kCloseSignals[i], nullptr, &previousActions[i]) != 0 ||
            previousActions[i].sa_handler == SIG_IGN) {
            continue;
        }
        watched[i] = sigaction(kCloseSignals[i], &action, nullptr) == 0;
    }
}

void StopWatchingCloseSignals() {
    for (size_t i = 0; i < kCloseSignals.size(); ++i) {
        if (watched[i]) {
            sigaction(kCloseSignals[i], &previousActions[i], nullptr);
            watched[i] = false;
        }
    }
}

bool TakeCloseRequest() {
    if (closeRequested == 0) {
        return false;
    }
    closeRequested = 0;
    return true;
}

}  // namespace win32::user
