// The status window with the link library loaded: its icon, and its title once the link's
// name is added, as the window and as the process title.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <string>

#include "libloaderapi.h"
#include "link_state.h"
#include "mathlink.h"
#include "scratch_folder.h"
#include "status_window.h"
#include "window_title.h"

namespace {

// Looks at the status window's icon and title when the link library is in the process. For each
// title case a listening link is opened under a known name, AddLinkNameToTitle joins that name to
// the window's title, and the text is read back from the window. The fixture owns the window and
// the link environment; links are opened in that environment and are closed before it is torn
// down.
std::string TitleOf(HWND window) {
    char title[128];
    int length = GetWindowTextA(window, title, sizeof title);
    return std::string(title, static_cast<size_t>(length));
}

std::string ProcessName() {
    // PR_GET_NAME writes at most 16 bytes including the NUL, so 17 zeroed bytes always leave a
    // terminated string.
    char name[17] = "";
    prctl(PR_GET_NAME, name, 0, 0, 0);
    return name;
}

class StatusWindowWithLinkLibrary : public testing::Test {
  protected:
    void SetUp() override {
        window_ = CreateStatusWindow(GetModuleHandleA(nullptr));
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        DestroyWindow(window_);
        MLDeinitialize(environment_);
    }
    // A listening link of that name: the name is all the title step asks of it.
    MLINK Listen(const std::string& name) {
        std::string words[] = {"-linkmode", "listen", "-linkprotocol", "LocalSocket", "-linkname", name};
        char* argv[6];
        for (int i = 0; i < 6; ++i) {
            // The pointers lead into the local strings, so argv is good only until this function
            // returns.
            argv[i] = words[i].data();
        }
        int error = 0;
        return MLOpenArgcArgv(environment_, 6, argv, &error);
    }
    MLENV environment_ = MLInitialize(nullptr);
    HWND window_ = nullptr;
    // The link names are paths inside this folder, so it has to last as long as the links do.
    const veldrin::testing::ScratchFolder socketFolder_;
};

TEST_F(StatusWindowWithLinkLibrary, UsesTheLinkLibrarysIcon) {
    HMODULE linkLibrary = GetModuleHandleA("ml32i3");
    ASSERT_NE(linkLibrary, nullptr);
    WNDCLASSA windowClass{};
    ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "mprepIcon", &windowClass));
    EXPECT_NE(windowClass.hIcon, nullptr);
    // LoadIcon gives the same shared handle each time the same icon is loaded, so comparing
    // handles is enough to tell which icon the class has.
    EXPECT_EQ(windowClass.hIcon, LoadIconA(linkLibrary, "MLIcon"));
    EXPECT_NE(windowClass.hIcon, LoadIconA(nullptr, IDI_APPLICATION));
}

TEST_F(StatusWindowWithLinkLibrary, TitleGainsTheLinkNameWithinSixtyThreeCharactersAndShowsAsProcessTitle) {
    struct Case {
        std::string title;
        std::string nameTail;  // after the socket directory
        std::string expected;  // with {} for the whole name
    };
    const std::string base = "entry_win_main_test";
    const std::string processName = ProcessName();
    const std::string longTitle(61, 't');
    // An empty expected text means it is worked out below, as the folder's path is known only at
    // run time. With 61 characters of title, "(" fills the 62nd place and ")" the 63rd, so nothing
    // of the name fits.
    for (const Case& c : {Case{base, "/xyz", ""}, Case{longTitle, "/xyz", longTitle + "()"},
                          Case{base, "/" + std::string(60, 'n'), ""}}) {
        // The title still holds the last round's link name, so each round starts by setting it
        // afresh.
        ASSERT_TRUE(SetWindowTextA(window_, c.title.c_str()));
        std::string name = socketFolder_.path().string() + c.nameTail;
        MLINK link = Listen(name);
        ASSERT_NE(link, nullptr) << name;
        ASSERT_EQ(AddLinkNameToTitle(window_, link), 1);
        std::string expected = c.expected;
        if (expected.empty()) {
            // The first 62 characters are kept and ")" always closes them. The base title has 19,
            // so with "(" there is room for 42 characters of the name; the tail of 60 n's is
            // certain to be cut.
            expected = (c.title + "(" + name).substr(0, 62) + ")";
        }
        EXPECT_EQ(TitleOf(window_), expected);
        EXPECT_LE(TitleOf(window_).size(), 63u);
        EXPECT_EQ(ProcessName(), processName) << "the thread name stays the program's own";
        MLClose(link);
    }
}

}  // namespace
