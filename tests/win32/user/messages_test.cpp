// Per-thread message queues: posting, peeking with filters, dispatch.
#include <gtest/gtest.h>

#include <thread>

#include "recording_window.h"

constexpr UINT kTestMessage = 0x0400;

namespace {

using recording::CreateRecordingWindow;

class Messages : public testing::Test {
  protected:
    void SetUp() override {
        recording::Reset();
        MSG leftOver;
        while (PeekMessageA(&leftOver, nullptr, 0, 0, PM_REMOVE)) {
        }
        first_ = CreateRecordingWindow("first");
        second_ = CreateRecordingWindow("second");
    }
    void TearDown() override {
        DestroyWindow(first_);
        DestroyWindow(second_);
    }
    HWND first_ = nullptr;
    HWND second_ = nullptr;
};

TEST_F(Messages, PostedMessagesComeBackInOrderOnceEach) {
    PostMessageA(first_, kTestMessage, 1, 10);
    PostMessageA(second_, kTestMessage, 2, 20);
    PostMessageA(nullptr, kTestMessage, 3, 30);
    MSG msg;
    for (auto [window, wParam, lParam] : {std::tuple{first_, 1, 10}, {second_, 2, 20}, {nullptr, 3, 30}}) {
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.hwnd, window);
        EXPECT_EQ(msg.message, static_cast<UINT>(kTestMessage));
        EXPECT_EQ(msg.wParam, static_cast<WPARAM>(wParam));
        EXPECT_EQ(msg.lParam, lParam);
    }
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, FiltersSelectByWindowAndRangeAndNoRemoveLeavesTheMessage) {
    PostMessageA(first_, WM_CLOSE, 0, 0);
    PostMessageA(second_, kTestMessage, 0, 0);
    PostMessageA(nullptr, WM_NULL, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, second_, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.hwnd, second_);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, kTestMessage, kTestMessage, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, second_);
    EXPECT_FALSE(PeekMessageA(&msg, second_, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, first_);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE));
    EXPECT_FALSE(PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, DispatchHandsTheMessageToItsWindowsProcedureAndReturnsItsAnswer) {
    recording::answers[kTestMessage] = 77;
    PostMessageA(second_, kTestMessage, 5, 6);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(TranslateMessage(&msg));
    recording::received.clear();
    EXPECT_EQ(DispatchMessageA(&msg), 77);
    EXPECT_EQ(recording::received, (std::vector<recording::Received>{{second_, kTestMessage, 5, 6}}));
    // Messages to the thread itself have no procedure to go to.
    MSG threadMessage{nullptr, kTestMessage, 0, 0, 0, {0, 0}};
    EXPECT_EQ(DispatchMessageA(&threadMessage), 0);
}

TEST_F(Messages, ADestroyedWindowsQueuedMessagesAreDropped) {
    HWND doomed = CreateRecordingWindow("doomed");
    PostMessageA(doomed, kTestMessage, 0, 0);
    PostMessageA(first_, kTestMessage, 0, 0);
    DestroyWindow(doomed);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, first_);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, AMessagePostedFromAnotherThreadGoesToTheQueueOfTheWindowsThread) {
    HWND foreign = nullptr;
    bool foreignSaw = true;
    std::thread other([&] {
        foreign = CreateRecordingWindow("foreign");
        PostMessageA(first_, kTestMessage, 9, 0);
        MSG msg;
        foreignSaw = PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    });
    other.join();
    EXPECT_FALSE(foreignSaw);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, first_);
    EXPECT_EQ(msg.wParam, 9u);
    // The other thread's window is not this thread's to receive.
    PostMessageA(foreign, kTestMessage, 0, 0);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(foreign);
}

}  // namespace
