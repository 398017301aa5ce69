// The status window's title: the current title, then the link's name in
// parentheses, within 63 characters.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <string>

#include "mathlink.h"
#include "scratch_folder.h"
#include "window_title.h"
#include "winuser.h"

namespace {

// Gives a window a title of chosen length, lets AddLinkNameToTitle add a link's name, and reads
// the title back. NamedLink supplies names of about the length asked for, and TitleAfter does the
// window work. Of the 63 characters two go to the parentheses; the title takes what it needs of
// the other 61 first, and the name gets the rest.
LRESULT CALLBACK TitleTestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// A listening link whose name is a socket path of the length asked for.
class NamedLink {
  public:
    explicit NamedLink(std::size_t nameLength) {
        std::string name = directory_.path().string() + "/";
        // The sizes are unsigned, so the test guards against wrapping. If the folder path is
        // already longer than asked, nothing is added and the name is simply longer.
        name.append(nameLength > name.size() ? nameLength - name.size() : 0, 'n');
        environment_ = MLInitialize(nullptr);
        char arg0[] = "test", mode[] = "-linkmode", listen[] = "listen", protocol[] = "-linkprotocol",
             local[] = "LocalSocket", linkname[] = "-linkname";
        char* argv[] = {arg0, mode, listen, protocol, local, linkname, name.data()};
        int error = 0;
        link_ = MLOpenArgcArgv(environment_, 7, argv, &error);
    }
    ~NamedLink() {
        if (link_ != nullptr) MLClose(link_);
        MLDeinitialize(environment_);
    }
    MLINK Link() const { return link_; }

  private:
    // Declared first, so it is destroyed last, after the destructor's body has closed the link
    // whose socket lies in it.
    veldrin::testing::ScratchFolder directory_;
    MLENV environment_ = nullptr;
    MLINK link_ = nullptr;
};

std::string TitleAfter(const std::string& title, MLINK link) {
    // Static, because the class can be registered only once per process; a second attempt under
    // the same name would return 0.
    static const ATOM registered = [] {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = TitleTestWindowProc;
        windowClass.lpszClassName = "titleTest";
        return RegisterClassA(&windowClass);
    }();
    EXPECT_NE(registered, 0);
    HWND window = CreateWindowExA(0, "titleTest", title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(AddLinkNameToTitle(window, link), 1);
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    DestroyWindow(window);
    return text;
}

TEST(LinkShellWindowTitle, AddsTheLinkNameWithinSixtyThreeCharacters) {
    const struct {
        std::size_t titleLength;
        std::size_t nameLength;
    } cases[] = {{3, 40}, {0, 61}, {20, 60}, {61, 40}, {62, 40}, {70, 40}, {10, 100}};
    for (const auto& c : cases) {
        NamedLink link(c.nameLength);
        ASSERT_NE(link.Link(), nullptr);
        // Read back from the link, since it may be longer than the length asked for.
        const std::string name = MLName(link.Link());
        const std::string title(c.titleLength, 't');
        // A title of 20 with a name of 60 keeps 41 of the name: 20 + 41 + 2 = 63. A title of 70 is
        // cut to 61 and followed by empty parentheses.
        const std::size_t kept = std::min<std::size_t>(c.titleLength, 61);
        const std::string expected = title.substr(0, kept) + "(" + name.substr(0, 61 - kept) + ")";
        const std::string got = TitleAfter(title, link.Link());
        EXPECT_EQ(got, expected) << "title " << c.titleLength << ", name " << name.size();
        EXPECT_LE(got.size(), 63u);
    }
}

}  // namespace
