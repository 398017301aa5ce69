// WinMain with the real word splitting and COM, and a RunLink that records what it gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libloaderapi.h"
#include "link_state.h"
#include "objbase.h"
#include "run_link.h"
#include "windows_command_line.h"
#include "winuser.h"

namespace {

// Calls WinMain as an ordinary function and watches what it hands to the link loop. The RunLink
// defined here takes the place of the real one: it notes its words, the COM state and the window's
// state in the shared record, then returns whatever result the test has put there. Tests read the
// record and the globals statusWindow and programInstance once WinMain is back. The fixture resets
// all three before each test, and a test that starts twice must allow for what the first start
// left behind.
struct RunRecord {
    int runs = 0;
    std::vector<std::string> words;
    bool insideApartment = false;
    bool windowExisted = false;
    int result = 1;
};
RunRecord record;

// Whether the thread is in an apartment, leaving it as it was.
bool InApartment() {
    // S_OK means this call was the first on the thread, S_FALSE that COM was already initialised.
    // Both count as an initialisation and need their own CoUninitialize.
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(hr)) {
        CoUninitialize();
    }
    return hr == S_FALSE;
}

}  // namespace

// Defined outside the unnamed namespace so that WinMain's call links to it.
int RunLink(char** argumentsBegin, char** argumentsEnd) {
    ++record.runs;
    // Copies the characters, so the record stays readable after WinMain's own word storage has
    // gone.
    record.words.assign(argumentsBegin, argumentsEnd);
    record.insideApartment = InApartment();
    // Has to be looked at during the run: afterwards it could no longer tell whether the window
    // came before the link.
    record.windowExisted = IsWindow(statusWindow) && IsIconic(statusWindow);
    return record.result;
}

namespace {

class WinMainEntry : public testing::Test {
  protected:
    void SetUp() override {
        record = {};
        // A handle from an earlier test would otherwise hide that a start created no window.
        statusWindow = nullptr;
        programInstance = nullptr;
    }
    void TearDown() override {
        if (IsWindow(statusWindow)) {
            DestroyWindow(statusWindow);
        }
    }
    // Taking the line by value gives WinMain a writable buffer of its own that lasts until it
    // returns.
    int Start(std::string commandLine, int showCommand = SW_SHOWDEFAULT) {
        return WinMain(instance_, nullptr, commandLine.data(), showCommand);
    }
    HINSTANCE instance_ = GetModuleHandleA(nullptr);
};

TEST_F(WinMainEntry, HiddenStartEndsAtOnceWithNoWindowNoCOMAndNoLink) {
    EXPECT_EQ(Start("-linkname 4711", SW_HIDE), 1);
    // The instance is recorded even on this path, so it must be stored before the hidden check
    // ends the start.
    EXPECT_EQ(programInstance, instance_);
    EXPECT_EQ(statusWindow, nullptr);
    EXPECT_EQ(record.runs, 0);
}

TEST_F(WinMainEntry, NormalStartRunsTheLinkWithTheWordsInsideCOMAndReturnsItsResult) {
    // Two different results show that the exit code is passed on and is not a constant.
    for (int result : {0, 1}) {
        record.result = result;
        EXPECT_EQ(Start("-linkname 4711 -linkmode connect"), result);
        EXPECT_EQ(record.words, (std::vector<std::string>{"-linkname", "4711", "-linkmode", "connect"}));
        EXPECT_TRUE(record.insideApartment);
        EXPECT_TRUE(record.windowExisted);
        EXPECT_FALSE(InApartment()) << "COM must be left after the run";
        // The next start overwrites the recorded handle, and TearDown sees only the last one, so
        // each round destroys its own window.
        DestroyWindow(statusWindow);
    }
    EXPECT_EQ(record.runs, 2);
}

TEST_F(WinMainEntry, NoWordsGiveAWordCountOfZero) {
    for (const char* line : {"", "   "}) {
        record = {};
        Start(line);
        EXPECT_EQ(record.runs, 1);
        EXPECT_TRUE(record.words.empty()) << '"' << line << '"';
        DestroyWindow(statusWindow);
    }
}

TEST_F(WinMainEntry, WordsQuotedByTheProcessStartComeBackAsTheyWere) {
    // Each word needs care in quoting. The space in the second forces quotes, so its last
    // backslash must be doubled or it would escape the closing quote; the third holds quotes of
    // its own, and the fourth has backslashes that must stay as they are.
    std::vector<std::string> words{"-linkname", "C:\\my dir\\", "say \"hi\"", "a\\\\b", "plain"};
    std::vector<char*> pointers;
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    Start(win32::CommandLineOf(pointers));
    EXPECT_EQ(record.words, words);
}

TEST_F(WinMainEntry, SplittingStaysWithinThirtyTwoWordsAndTheBuffer) {
    std::string manyWords;
    for (int i = 0; i < 40; ++i) {
        manyWords += "w" + std::to_string(i) + " ";
    }
    Start(manyWords);
    // Of w0 to w39 the first 32 are kept, so the last is w31 and the other eight are dropped.
    ASSERT_EQ(record.words.size(), 32u);
    EXPECT_EQ(record.words.back(), "w31");
    DestroyWindow(statusWindow);

    // A line longer than the word buffer could hold is refused whole, not cut.
    Start("-linkname " + std::string(600, 'n'));
    // The record was not reset between the two starts, so this counts both: the link still runs
    // for a refused line, but with no words.
    EXPECT_EQ(record.runs, 2);
    EXPECT_TRUE(record.words.empty());
}

TEST_F(WinMainEntry, AWindowThatCannotBeCreatedEndsTheStartBeforeTheWordsAndCOM) {
    // A class of the same name already registered for this instance, whose procedure
    // refuses creation: registration fails, and so does the window.
    HINSTANCE other = GetModuleHandleA("ml32i3");
    ASSERT_NE(other, nullptr);
    WNDCLASSA refusing{};
    refusing.lpszClassName = "mprepIcon";
    // Window classes are kept per instance, so registering under the link library's handle leaves
    // the class used by the other tests alone.
    refusing.hInstance = other;
    refusing.lpfnWndProc = [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        // Refusing WM_NCCREATE makes window creation return null.
        return message == WM_NCCREATE ? FALSE : 0;
    };
    ASSERT_NE(RegisterClassA(&refusing), 0);
    EXPECT_EQ(WinMain(other, nullptr, const_cast<char*>("-linkname 1"), SW_SHOWDEFAULT), 1);
    EXPECT_EQ(record.runs, 0);
    EXPECT_EQ(statusWindow, nullptr);
    EXPECT_FALSE(InApartment());
}

}  // namespace
