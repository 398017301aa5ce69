// Window classes, creation, show state, titles and the default procedure.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "recording_window.h"
#include "winerror.h"

namespace {

using recording::CreateRecordingWindow;
using recording::MessagesTo;

class Windows : public testing::Test {
  protected:
    void SetUp() override { recording::Reset(); }
    void TearDown() override {
        for (HWND window : created_) {
            if (IsWindow(window)) {
                DestroyWindow(window);
            }
        }
    }
    HWND Track(HWND window) {
        created_.push_back(window);
        return window;
    }
    std::vector<HWND> created_;
};

std::string TitleOf(HWND window) {
    char title[256];
    int length = GetWindowTextA(window, title, sizeof title);
    return std::string(title, static_cast<size_t>(length));
}

TEST_F(Windows, RegisteredClassIsFoundInAnyLetterCaseAndKeepsItsOwnCopyOfTheName) {
    char name[] = "CaseClass";
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = recording::Procedure;
    windowClass.lpszClassName = name;
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    ATOM atom = RegisterClassA(&windowClass);
    ASSERT_NE(atom, 0);
    std::strcpy(name, "Changed!!");

    WNDCLASSA found{};
    ASSERT_TRUE(GetClassInfoA(nullptr, "caseclass", &found));
    EXPECT_STREQ(found.lpszClassName, "CaseClass");
    EXPECT_EQ(found.lpfnWndProc, recording::Procedure);
    EXPECT_EQ(found.hIcon, LoadIconA(nullptr, IDI_APPLICATION));

    HWND window = Track(CreateWindowExA(0, "CASECLASS", "t", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr));
    char className[32];
    EXPECT_EQ(GetClassNameA(window, className, sizeof className), 9);
    EXPECT_STREQ(className, "CaseClass");
}

TEST_F(Windows, RegistrationRefusesDuplicatesAndIncompleteClasses) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = recording::Procedure;
    windowClass.lpszClassName = "Twice";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    EXPECT_EQ(RegisterClassA(&windowClass), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    // The same name for another instance is another class.
    windowClass.hInstance = reinterpret_cast<HINSTANCE>(0x1000);
    EXPECT_NE(RegisterClassA(&windowClass), 0);

    WNDCLASSA noProcedure{};
    noProcedure.lpszClassName = "NoProcedure";
    WNDCLASSA noName{};
    noName.lpfnWndProc = recording::Procedure;
    WNDCLASSA negativeExtra{};
    negativeExtra.lpfnWndProc = recording::Procedure;
    negativeExtra.lpszClassName = "NegativeExtra";
    negativeExtra.cbWndExtra = -1;
    for (const WNDCLASSA* incomplete : {&noProcedure, &noName, &negativeExtra}) {
        EXPECT_EQ(RegisterClassA(incomplete), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(RegisterClassA(nullptr), 0);
}

TEST_F(Windows, CreationSendsNcCreateThenCreateWithTheCreationDataAndTheDefaultProcedureSetsTheTitle) {
    static std::string seenName;
    static LPVOID seenParameter;
    static LONG seenStyle;
    WNDCLASSA windowClass{};
    windowClass.lpszClassName = "CreationData";
    windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_CREATE) {
            const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            seenName = creation->lpszName;
            seenParameter = creation->lpCreateParams;
            seenStyle = creation->style;
        }
        return recording::Procedure(window, message, wParam, lParam);
    };
    RegisterClassA(&windowClass);
    int parameter = 0;
    HWND window = Track(CreateWindowExA(0, "CreationData", "hello", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr,
                                        nullptr, &parameter));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(MessagesTo(window), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
    EXPECT_EQ(seenName, "hello");
    EXPECT_EQ(seenParameter, &parameter);
    EXPECT_EQ(seenStyle, static_cast<LONG>(WS_OVERLAPPEDWINDOW));
    EXPECT_EQ(TitleOf(window), "hello");
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE), static_cast<LONG>(WS_OVERLAPPEDWINDOW));
    EXPECT_FALSE(IsIconic(window));
}

TEST_F(Windows, CreationFailsWhenTheProcedureRefusesOrTheClassIsUnknown) {
    recording::answers[WM_NCCREATE] = FALSE;
    EXPECT_EQ(CreateRecordingWindow(), nullptr);
    EXPECT_EQ(recording::received.back().message, static_cast<UINT>(WM_NCDESTROY));

    recording::Reset();
    recording::answers[WM_CREATE] = -1;
    EXPECT_EQ(CreateRecordingWindow(), nullptr);
    HWND refused = recording::received.front().window;
    EXPECT_EQ(MessagesTo(refused), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(refused));

    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(Windows, VisibleStyleShowsTheWindowAtCreationMinimisedWhenAsked) {
    HWND window = Track(CreateRecordingWindow("v", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_MINIMIZE));
    EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(IsIconic(window));
    EXPECT_EQ(MessagesTo(window), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SHOWWINDOW}));
}

struct ShowCase {
    const char* name;
    DWORD initialStyle;
    int command;
    LRESULT queryOpenAnswer;  // -1: let the default procedure answer
    bool minimised;
    bool maximised;
    bool visible;
    bool queryOpenSent;
};

void PrintTo(const ShowCase& c, std::ostream* os) {
    *os << c.name;
}

class ShowWindowCases : public Windows, public testing::WithParamInterface<ShowCase> {};

TEST_P(ShowWindowCases, ChangesShowStateAndAsksAMinimisedWindowBeforeOpening) {
    const ShowCase& c = GetParam();
    if (c.queryOpenAnswer != -1) {
        recording::answers[WM_QUERYOPEN] = c.queryOpenAnswer;
    }
    HWND window = Track(CreateRecordingWindow("s", c.initialStyle));
    recording::received.clear();
    ShowWindow(window, c.command);
    DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    EXPECT_EQ(IsIconic(window) != 0, c.minimised);
    EXPECT_EQ((style & WS_MAXIMIZE) != 0, c.maximised);
    EXPECT_EQ((style & WS_VISIBLE) != 0, c.visible);
    auto messages = MessagesTo(window);
    EXPECT_EQ(std::find(messages.begin(), messages.end(), WM_QUERYOPEN) != messages.end(), c.queryOpenSent);
}

constexpr DWORD kPlain = WS_OVERLAPPEDWINDOW;
constexpr DWORD kMinimised = WS_OVERLAPPEDWINDOW | WS_MINIMIZE;

INSTANTIATE_TEST_SUITE_P(
    Commands, ShowWindowCases,
    testing::Values(ShowCase{"MinimiseShowsMinimised", kPlain, SW_MINIMIZE, -1, true, false, true, false},
                    ShowCase{"RestoreOpensWhenAllowed", kMinimised, SW_RESTORE, -1, false, false, true, true},
                    ShowCase{"RestoreRefusedStaysMinimised", kMinimised, SW_RESTORE, 0, true, false, true, true},
                    ShowCase{"ShowNormalRefusedStaysMinimised", kMinimised, SW_SHOWNORMAL, 0, true, false, true, true},
                    ShowCase{"MaximiseRefusedStaysMinimised", kMinimised, SW_SHOWMAXIMIZED, 0, true, false, true, true},
                    ShowCase{"MaximiseFromMinimised", kMinimised, SW_SHOWMAXIMIZED, -1, false, true, true, true},
                    ShowCase{"ShowKeepsMinimised", kMinimised, SW_SHOW, -1, true, false, true, false},
                    ShowCase{"RestoreOfNormalAsksNothing", kPlain, SW_RESTORE, 0, false, false, true, false},
                    ShowCase{"HideKeepsMinimised", kMinimised, SW_HIDE, -1, true, false, false, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(Windows, ShowWindowAnswersWhetherTheWindowWasVisibleAndRejectsUnknownCommands) {
    HWND window = Track(CreateRecordingWindow());
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    EXPECT_TRUE(ShowWindow(window, SW_MINIMIZE));
    EXPECT_FALSE(ShowWindow(window, 42));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(UpdateWindow(window));
}

TEST_F(Windows, SystemRestoreCommandGoesThroughQueryOpen) {
    recording::answers[WM_QUERYOPEN] = 0;
    HWND window = Track(CreateRecordingWindow("r", kMinimised));
    SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(IsIconic(window));
    recording::answers.clear();
    SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(window));
}

TEST_F(Windows, WindowTextIsCutToTheLimitAndAlwaysTerminated) {
    HWND window = Track(CreateRecordingWindow("abcdef"));
    char text[8];
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(GetWindowTextA(window, text, 4), 3);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(text[4], 'x');
    EXPECT_EQ(GetWindowTextA(window, text, 1), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(GetWindowTextA(window, text, 0), 0);

    ASSERT_TRUE(SetWindowTextA(window, "new title"));
    EXPECT_EQ(TitleOf(window), "new title");
    ASSERT_TRUE(SetWindowTextA(window, nullptr));
    EXPECT_EQ(TitleOf(window), "");
    auto messages = MessagesTo(window);
    EXPECT_NE(std::find(messages.begin(), messages.end(), WM_SETTEXT), messages.end());
}

TEST_F(Windows, CloseThroughTheDefaultProcedureDestroysTheWindowAndItsChildren) {
    HWND parent = Track(CreateRecordingWindow("parent"));
    HWND child = Track(CreateRecordingWindow("child", WS_CHILD, parent));
    ASSERT_NE(child, nullptr);
    recording::received.clear();
    EXPECT_EQ(SendMessageA(parent, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(recording::received, (std::vector<recording::Received>{{parent, WM_CLOSE, 0, 0},
                                                                     {parent, WM_DESTROY, 0, 0},
                                                                     {child, WM_DESTROY, 0, 0},
                                                                     {child, WM_NCDESTROY, 0, 0},
                                                                     {parent, WM_NCDESTROY, 0, 0}}));
}

TEST_F(Windows, StaleHandlesAreRecognisedEverywhere) {
    HWND window = CreateRecordingWindow();
    ASSERT_TRUE(DestroyWindow(window));
    char text[4] = "abc";
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(GetWindowTextA(window, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(SetWindowTextA(window, "x"));
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    EXPECT_FALSE(UpdateWindow(window));
    EXPECT_FALSE(PostMessageA(window, WM_NULL, 0, 0));
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE), 0);
    // A child of a window that is gone is refused.
    EXPECT_EQ(CreateRecordingWindow("orphan", WS_CHILD, window), nullptr);
}

}  // namespace
