// GetVolumeInformationA on drive roots, and PathIsUNCA.
#include <string>
#include <vector>

#include "drive_fixture.h"
#include "fileapi.h"
#include "shlwapi.h"
#include "winerror.h"

namespace {

class VolumeInformation : public DriveC {};

TEST_F(VolumeInformation, AnswersForAMappedDriveAsAUnicodeVolume) {
    char volumeName[MAX_PATH] = "#";
    char fileSystem[MAX_PATH] = "#";
    DWORD serial = 0;
    DWORD longestComponent = 0;
    DWORD flags = 0;
    ASSERT_TRUE(
        GetVolumeInformationA("C:\\", volumeName, MAX_PATH, &serial, &longestComponent, &flags, fileSystem, MAX_PATH));
    EXPECT_STREQ(volumeName, "");
    EXPECT_STREQ(fileSystem, "NTFS");
    EXPECT_EQ(longestComponent, 255u);
    EXPECT_NE(flags & FILE_UNICODE_ON_DISK, 0u);
    EXPECT_NE(flags & FILE_CASE_PRESERVED_NAMES, 0u);
    // The program asks for the flags only.
    EXPECT_TRUE(GetVolumeInformationA("c:/", nullptr, 0, nullptr, nullptr, &flags, nullptr, 0));
    EXPECT_TRUE(GetVolumeInformationA("Z:\\", nullptr, 0, nullptr, nullptr, &flags, nullptr, 0));
    EnterDirectory(".");
    EXPECT_TRUE(GetVolumeInformationA(nullptr, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0));
    EXPECT_TRUE(GetVolumeInformationA("\\", nullptr, 0, nullptr, nullptr, &flags, nullptr, 0));
}

TEST_F(VolumeInformation, FailsForWhatIsNoMappedRoot) {
    win32::testing::UseDriveMap("C=" + Root().string() + ";M=" + (Root() / "missing").string());
    struct Case {
        const char* root;
        DWORD error;
    };
    const std::vector<Case> cases{
        {"Q:\\", ERROR_PATH_NOT_FOUND},
        {"M:\\", ERROR_NOT_READY},
        {"C:", ERROR_INVALID_NAME},
        {"C:\\data\\", ERROR_DIR_NOT_ROOT},
        {"\\\\server\\share\\", ERROR_BAD_NETPATH},
        {"data\\", ERROR_INVALID_NAME},
        {"", ERROR_INVALID_NAME},
    };
    for (const auto& c : cases) {
        DWORD flags = 0;
        SetLastError(0);
        EXPECT_FALSE(GetVolumeInformationA(c.root, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) << c.root;
        EXPECT_EQ(GetLastError(), c.error) << c.root;
    }
}

TEST_F(VolumeInformation, WritesNoNameIntoATooSmallBuffer) {
    char fileSystem[4] = {'#', '#', '#', '#'};
    SetLastError(0);
    EXPECT_FALSE(GetVolumeInformationA("C:\\", nullptr, 0, nullptr, nullptr, nullptr, fileSystem, 4));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH));
    EXPECT_EQ(std::string(fileSystem, 4), "####");
}

TEST(PathIsUNCA, RecognisesNetworkShares) {
    struct Case {
        const char* path;
        bool unc;
    };
    const std::vector<Case> cases{
        {"\\\\server\\share\\cars.sas7bdat", true},
        {"\\\\server", true},
        {"\\\\?\\UNC\\server\\share", true},
        {"\\\\?\\C:\\data", false},
        {"C:\\data", false},
        {"\\data", false},
        {"data", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(PathIsUNCA(c.path) != FALSE, c.unc) << c.path;
    EXPECT_FALSE(PathIsUNCA(nullptr));
}

}  // namespace
