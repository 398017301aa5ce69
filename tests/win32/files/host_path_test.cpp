// HostPathOf and WindowsPathOf: what other stand-ins use to cross between both kinds of path.
#include <string>

#include "drive_fixture.h"
#include "win32_host.h"

namespace {

class HostPaths : public DriveC {};

TEST_F(HostPaths, HostPathOfFindsEntriesAsTheFileFunctionsDo) {
    MakeFile("Data/Cars.sas7bdat");
    const std::string data = (Root() / "Data").string();
    EXPECT_EQ(win32::HostPathOf("C:\\data"), data);
    EXPECT_EQ(win32::HostPathOf("c:/DATA/cars.SAS7BDAT"), data + "/Cars.sas7bdat");
    EXPECT_EQ(win32::HostPathOf("C:\\"), Root().string());
    EXPECT_EQ(win32::HostPathOf("Z:\\"), "/");
    EnterDirectory("Data");
    EXPECT_EQ(win32::HostPathOf("cars.sas7bdat"), data + "/Cars.sas7bdat");
    EXPECT_EQ(win32::HostPathOf("."), data);

    EXPECT_EQ(win32::HostPathOf("C:\\Data\\missing.sas7bdat"), std::nullopt);
    EXPECT_EQ(win32::HostPathOf("Q:\\Data"), std::nullopt);
    EXPECT_EQ(win32::HostPathOf("\\\\server\\share\\Data"), std::nullopt);
    EXPECT_EQ(win32::HostPathOf(""), std::nullopt);
}

TEST_F(HostPaths, WindowsPathOfTakesTheDriveWhoseFolderHoldsThePath) {
    EXPECT_EQ(win32::WindowsPathOf((Root() / "Data" / "x").string()), "C:\\Data\\x");
    EXPECT_EQ(win32::WindowsPathOf(Root().string() + "/"), "C:\\");
    EXPECT_EQ(win32::WindowsPathOf("/home/me"), "Z:\\home\\me");
    EXPECT_EQ(win32::WindowsPathOf("/"), "Z:\\");
    EXPECT_EQ(win32::WindowsPathOf("/home/./me/../you"), "Z:\\home\\you");
    EnterDirectory(".");
    EXPECT_EQ(win32::WindowsPathOf("veldrin"), "C:\\veldrin");

    win32::testing::UseDriveMap("Z=/srv");
    EXPECT_EQ(win32::WindowsPathOf("/home/me"), "\\\\?\\unix\\home\\me");
}

}  // namespace
