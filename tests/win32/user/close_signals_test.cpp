// Termination signals close the top-level windows through the message loop.
#include <gtest/gtest.h>

#include <csignal>

#include "recording_window.h"

namespace {

using recording::CreateRecordingWindow;

void (*CurrentDisposition(int signal))(int) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

// Pumps the thread's queue dry, dispatching what it finds.
void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

class CloseSignals : public testing::TestWithParam<int> {
  protected:
    void SetUp() override { recording::Reset(); }
};

TEST_P(CloseSignals, SignalPostsCloseToEveryTopLevelWindowAndTheDefaultProcedureEndsThem) {
    HWND first = CreateRecordingWindow("first");
    HWND second = CreateRecordingWindow("second");
    HWND child = CreateRecordingWindow("child", WS_CHILD, first);
    ASSERT_NE(CurrentDisposition(GetParam()), SIG_DFL);

    ASSERT_EQ(raise(GetParam()), 0);
    recording::received.clear();
    PumpMessages();

    EXPECT_EQ(recording::MessagesTo(first).front(), static_cast<UINT>(WM_CLOSE));
    EXPECT_EQ(recording::MessagesTo(second).front(), static_cast<UINT>(WM_CLOSE));
    EXPECT_EQ(recording::MessagesTo(child).front(), static_cast<UINT>(WM_DESTROY));
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(IsWindow(second));
    // With no window left, the signal is the process's own again.
    EXPECT_EQ(CurrentDisposition(GetParam()), SIG_DFL);
}

INSTANTIATE_TEST_SUITE_P(Termination, CloseSignals, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& testCase) { return std::string(sigabbrev_np(testCase.param)); });

TEST(CloseSignalsWhileIgnored, AnIgnoredSignalStaysIgnored) {
    std::signal(SIGHUP, SIG_IGN);
    HWND window = CreateRecordingWindow("nohup");
    EXPECT_EQ(CurrentDisposition(SIGHUP), SIG_IGN);
    raise(SIGHUP);
    PumpMessages();
    EXPECT_TRUE(IsWindow(window));
    DestroyWindow(window);
    EXPECT_EQ(CurrentDisposition(SIGHUP), SIG_IGN);
    std::signal(SIGHUP, SIG_DFL);
}

TEST(CloseSignalsWhileClosing, AProcedureThatRefusesTheCloseKeepsItsWindow) {
    recording::Reset();
    recording::answers[WM_CLOSE] = 0;
    HWND window = CreateRecordingWindow("stubborn");
    raise(SIGTERM);
    PumpMessages();
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(recording::MessagesTo(window).back(), static_cast<UINT>(WM_CLOSE));
    recording::answers.clear();
    DestroyWindow(window);
}

}  // namespace
