// Per-thread message queues: posting, peeking with filters, dispatch.
#include <gtest/gtest.h>

#include <thread>

#include "recording_window.h"

constexpr UINT WM_USER_TEST = 0x0400;

namespace {

using recording::CreateRecordingWindow;

class Messages : public testing::Test {
  protected:
    void SetUp() override {
        recording::Reset();
        MSG leftOver;
        while (PeekMessageA(&leftOver, nullptr, 0, 0, PM_REMOVE)) {
        }
        first = CreateRecordingWindow("first");
        second = CreateRecordingWindow("second");
    }
    void TearDown() override {
        DestroyWindow(first);
        DestroyWindow(second);
    }
    HWND first = nullptr;
    HWND second = nullptr;
};

TEST_F(Messages, PostedMessagesComeBackInOrderOnceEach) {
    PostMessageA(first, WM_USER_TEST, 1, 10);
    PostMessageA(second, WM_USER_TEST, 2, 20);
    PostMessageA(nullptr, WM_USER_TEST, 3, 30);
    MSG msg;
    for (auto [window, wParam, lParam] : {std::tuple{first, 1, 10}, {second, 2, 20}, {nullptr, 3, 30}}) {
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.hwnd, window);
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER_TEST));
        EXPECT_EQ(msg.wParam, static_cast<WPARAM>(wParam));
        EXPECT_EQ(msg.lParam, lParam);
    }
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, FiltersSelectByWindowAndRangeAndNoRemoveLeavesTheMessage) {
    PostMessageA(first, WM_CLOSE, 0, 0);
    PostMessageA(second, WM_USER_TEST, 0, 0);
    PostMessageA(nullptr, WM_NULL, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, second, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.hwnd, second);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER_TEST, WM_USER_TEST, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, second);
    EXPECT_FALSE(PeekMessageA(&msg, second, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, first);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE));
    EXPECT_FALSE(PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, DispatchHandsTheMessageToItsWindowsProcedureAndReturnsItsAnswer) {
    recording::answers[WM_USER_TEST] = 77;
    PostMessageA(second, WM_USER_TEST, 5, 6);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(TranslateMessage(&msg));
    recording::received.clear();
    EXPECT_EQ(DispatchMessageA(&msg), 77);
    EXPECT_EQ(recording::received, (std::vector<recording::Received>{{second, WM_USER_TEST, 5, 6}}));
    // Messages to the thread itself have no procedure to go to.
    MSG threadMessage{nullptr, WM_USER_TEST, 0, 0, 0, {0, 0}};
    EXPECT_EQ(DispatchMessageA(&threadMessage), 0);
}

TEST_F(Messages, ADestroyedWindowsQueuedMessagesAreDropped) {
    HWND doomed = CreateRecordingWindow("doomed");
    PostMessageA(doomed, WM_USER_TEST, 0, 0);
    PostMessageA(first, WM_USER_TEST, 0, 0);
    DestroyWindow(doomed);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, first);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, AMessagePostedFromAnotherThreadGoesToTheQueueOfTheWindowsThread) {
    HWND foreign = nullptr;
    bool foreignSaw = true;
    std::thread other([&] {
        foreign = CreateRecordingWindow("foreign");
        PostMessageA(first, WM_USER_TEST, 9, 0);
        MSG msg;
        foreignSaw = PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    });
    other.join();
    EXPECT_FALSE(foreignSaw);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, first);
    EXPECT_EQ(msg.wParam, 9u);
    // The other thread's window is not this thread's to receive.
    PostMessageA(foreign, WM_USER_TEST, 0, 0);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(foreign);
}

}  // namespace
