// MAX_PATH: paths of 259, 260 and more bytes, and full paths that grow past 260.
#include <string>

#include "drive_fixture.h"
#include "fileapi.h"
#include "winerror.h"

namespace {

class PathLimits : public DriveC {
  protected:
    // C:\<100 a>\<100 b>: 204 bytes.
    std::string DeepFolder() const { return std::string(100, 'a') + "/" + std::string(100, 'b'); }
    std::string WindowsDeepFolder() const { return "C:\\" + std::string(100, 'a') + "\\" + std::string(100, 'b'); }

    bool Exists(const std::string& path) {
        WIN32_FIND_DATAA data;
        SetLastError(0);
        const HANDLE search = FindFirstFileA(path.c_str(), &data);
        if (search == INVALID_HANDLE_VALUE) return false;
        FindClose(search);
        return true;
    }
};

TEST_F(PathLimits, FindsPathsShorterThanMaxPathOnly) {
    const std::string name259(259 - WindowsDeepFolder().size() - 1, 'n');
    const std::string name260(name259 + "n");
    MakeFile(DeepFolder() + "/" + name259);
    MakeFile(DeepFolder() + "/" + name260);

    const std::string path259 = WindowsDeepFolder() + "\\" + name259;
    ASSERT_EQ(path259.size(), 259u);
    EXPECT_TRUE(Exists(path259));
    EXPECT_FALSE(Exists(path259 + "n"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));

    // Redundant components that lead to a short enough full path do not help.
    const std::string padded = WindowsDeepFolder() + "\\" + std::string(60, 'x') + "\\..\\" + name259;
    ASSERT_GE(padded.size(), 260u);
    EXPECT_FALSE(Exists(padded));
}

TEST_F(PathLimits, RefusesAShortPathWhoseFullPathReachesMaxPath) {
    const std::string name(40, 'n');
    MakeFile(DeepFolder() + "/" + name);
    EnterDirectory(DeepFolder());
    EXPECT_TRUE(Exists(name));  // 245 bytes in full

    const std::string longName(60, 'm');  // 265 bytes in full
    MakeFile(DeepFolder() + "/" + longName);
    EXPECT_FALSE(Exists(longName));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));

    char buffer[MAX_PATH];
    EXPECT_EQ(GetFullPathNameA(longName.c_str(), MAX_PATH, buffer, nullptr), 266u);
}

}  // namespace
