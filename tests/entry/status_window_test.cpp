// The status window as the process entry creates it. This binary does not link the link
// library, so the window must fall back to the system's application icon.
#include <gtest/gtest.h>

#include <string>

#include "libloaderapi.h"
#include "link_state.h"
#include "status_window.h"

namespace {

// Checks how the program's base name is cut from a path, then follows the status window from
// creation to closing. The fixture creates a fresh window for each test through
// CreateStatusWindow, which also records its handle in the global statusWindow. The window
// procedure reports a close through two more globals, quitRequested and abortPending, so the tests
// send messages and then read those flags.
TEST(ProgramBaseName, IsTheFileNameAfterTheLastBackslashCutAtItsLastDot) {
    const std::pair<const char*, const char*> cases[] = {
        {R"(C:\bin\reader.exe)", "reader"},
        {R"(C:\bin\my.reader.exe)", "my.reader"},
        {R"(C:\bin\reader)", "reader"},
        {"reader.exe", "reader"},
        {R"(Z:\work\v1.2\build\veldrin)", "veldrin"},
        {R"(C:\bin\)", ""},
        {"", ""},
    };
    for (auto [fileName, baseName] : cases) {
        EXPECT_EQ(ProgramBaseName(fileName), baseName) << fileName;
    }
}

class StatusWindow : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The icon test depends on this: with the link library in the process, the class would not
        // have to fall back to the system's icon.
        ASSERT_EQ(GetModuleHandleA("ml32i3"), nullptr) << "this binary must not load ml32i3";
        instance = GetModuleHandleA(nullptr);
    }
    void SetUp() override {
        // Both flags are globals that outlive a window, so the closing test would otherwise leave
        // them set for the next one.
        quitRequested = 0;
        abortPending = 0;
        window_ = CreateStatusWindow(instance);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        // The closing test has already destroyed its window by this point.
        if (IsWindow(window_)) {
            DestroyWindow(window_);
        }
    }
    static inline HINSTANCE instance = nullptr;
    HWND window_ = nullptr;
};

TEST_F(StatusWindow, IsAMinimisedOverlappedWindowTitledWithTheProgramsBaseName) {
    EXPECT_EQ(statusWindow, window_);
    EXPECT_TRUE(IsIconic(window_));
    DWORD style = static_cast<DWORD>(GetWindowLongA(window_, GWL_STYLE));
    // 0x20CF0000 is WS_MINIMIZE (0x20000000) with WS_OVERLAPPEDWINDOW (0x00CF0000). Visibility is
    // masked out, so the check holds whether or not the window is shown.
    EXPECT_EQ(style & ~static_cast<DWORD>(WS_VISIBLE), 0x20CF0000u);
    EXPECT_EQ(GetWindowLongA(window_, GWL_EXSTYLE), 0);
    char title[64];
    GetWindowTextA(window_, title, sizeof title);
    // The title comes from the name of the running binary, so renaming this test's executable
    // means changing the text here.
    EXPECT_STREQ(title, "entry_status_window_test");
    char className[16];
    GetClassNameA(window_, className, sizeof className);
    EXPECT_STREQ(className, "mprepIcon");
}

TEST_F(StatusWindow, ClassFallsBackToTheApplicationIconWithoutTheLinkLibrary) {
    WNDCLASSA windowClass{};
    ASSERT_TRUE(GetClassInfoA(instance, "mprepIcon", &windowClass));
    EXPECT_EQ(windowClass.style, 0u);
    EXPECT_EQ(windowClass.lpfnWndProc, StatusWindowProc);
    EXPECT_EQ(windowClass.cbClsExtra, 0);
    EXPECT_EQ(windowClass.cbWndExtra, 0);
    EXPECT_EQ(windowClass.hInstance, instance);
    EXPECT_EQ(windowClass.hIcon, LoadIconA(nullptr, IDI_APPLICATION));
    // If both icon lookups failed, the comparison above would still hold with two nulls; this
    // rules that out.
    EXPECT_NE(windowClass.hIcon, nullptr);
    EXPECT_EQ(windowClass.hCursor, LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(windowClass.hbrBackground, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(windowClass.lpszMenuName, nullptr);
}

TEST_F(StatusWindow, EveryWayOfRestoringLeavesItMinimised) {
    for (int command : {SW_RESTORE, SW_SHOWNORMAL, SW_SHOWMAXIMIZED, SW_SHOWDEFAULT}) {
        ShowWindow(window_, command);
        EXPECT_TRUE(IsIconic(window_)) << "show command " << command;
    }
    // This is the path the system menu takes, as opposed to the direct ShowWindow calls above.
    SendMessageA(window_, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(IsIconic(window_));
    EXPECT_EQ(quitRequested, 0);
}

TEST_F(StatusWindow, ClosingItSetsBothFlagsAndDestroysItButKeepsTheRecordedHandle) {
    ASSERT_TRUE(PostMessageA(window_, WM_CLOSE, 0, 0));
    MSG msg;
    // PeekMessage returns at once when the queue is empty, so a lost message fails the test where
    // GetMessage would hang it.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    EXPECT_EQ(quitRequested, 1);
    EXPECT_EQ(abortPending, 1);
    EXPECT_FALSE(IsWindow(window_));
    // The recorded handle is stale after a close, not null, so code that uses it has to ask
    // IsWindow first.
    EXPECT_EQ(statusWindow, window_);
}

TEST_F(StatusWindow, OtherMessagesGetTheDefaultHandling) {
    EXPECT_TRUE(SetWindowTextA(window_, "renamed"));
    char title[16];
    // WM_GETTEXT returns the number of characters copied without the NUL, 7 for "renamed", which
    // shows that the default procedure's result is passed back and not dropped.
    EXPECT_EQ(StatusWindowProc(window_, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title)), 7);
    EXPECT_STREQ(title, "renamed");
    EXPECT_EQ(quitRequested, 0);
    EXPECT_EQ(abortPending, 0);
}

}  // namespace
