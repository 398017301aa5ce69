// GetFullPathNameA: relative, rooted, drive-relative and UNC forms, "." and "..", buffers.
#include <string>
#include <vector>

#include "drive_fixture.h"
#include "fileapi.h"
#include "winerror.h"

namespace {

std::string FullPathOf(const std::string& path) {
    char buffer[1024];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
    return length > 0 && length < sizeof buffer ? std::string(buffer, length) : "<failed>";
}

class FullPathName : public DriveC {
  protected:
    void SetUp() override {
        DriveC::SetUp();
        MakeDirectory("work");
        EnterDirectory("work");  // C:\work
    }
};

TEST_F(FullPathName, ResolvesEachFormAsWindowsDoes) {
    struct Case {
        const char* path;
        const char* full;
    };
    const std::vector<Case> cases{
        {"cars.sas7bdat", "C:\\work\\cars.sas7bdat"},
        {"data\\cars.sas7bdat", "C:\\work\\data\\cars.sas7bdat"},
        {".\\a\\.\\b\\..\\c", "C:\\work\\a\\c"},
        {"..\\a", "C:\\a"},
        {"..\\..\\..\\a", "C:\\a"},
        {".", "C:\\work"},
        {"..", "C:\\"},
        {"\\cars.sas7bdat", "C:\\cars.sas7bdat"},
        {"/data/cars.sas7bdat", "C:\\data\\cars.sas7bdat"},
        {"C:cars.sas7bdat", "C:\\work\\cars.sas7bdat"},
        {"C:", "C:\\work"},
        {"D:cars.sas7bdat", "D:\\cars.sas7bdat"},
        {"D:", "D:\\"},
        {"C:/data//cars.sas7bdat", "C:\\data\\cars.sas7bdat"},
        {"C:\\data\\", "C:\\data\\"},
        {"C:\\data\\.", "C:\\data"},
        {"C:\\data\\..", "C:\\"},
        {"C:\\..\\..\\x", "C:\\x"},
        {"c:\\Data", "c:\\Data"},
        {"C:\\data\\cars.  ", "C:\\data\\cars"},
        {"C:\\data\\cars...", "C:\\data\\cars"},
        {"C:\\da.ta\\cars", "C:\\da.ta\\cars"},
        {"\\\\server\\share\\a\\..\\b", "\\\\server\\share\\b"},
        {"//server/share/x", "\\\\server\\share\\x"},
        {"\\\\server\\share\\..\\..", "\\\\server\\share"},
        {"\\\\?\\C:\\a\\..\\b", "\\\\?\\C:\\a\\..\\b"},
    };
    for (const auto& c : cases) EXPECT_EQ(FullPathOf(c.path), c.full) << c.path;
}

TEST_F(FullPathName, KeepsATrailByte0x5CInsideItsCharacter) {
    // 表 is 0x95 0x5C in Shift-JIS.
    win32::testing::UseAnsiCodePage(932);
    EXPECT_EQ(FullPathOf("C:\\\x95\x5C\\x"), "C:\\\x95\x5C\\x");
    EXPECT_EQ(FullPathOf("C:\\\x95\x5C\\..\\x"), "C:\\x");
    EXPECT_EQ(FullPathOf("C:\\a\\\x95\x5C"), "C:\\a\\\x95\x5C");
    // In 1252 the same byte is a separator.
    win32::testing::UseAnsiCodePage(1252);
    EXPECT_EQ(FullPathOf("C:\\\x95\x5C..\\x"), "C:\\x");
}

TEST_F(FullPathName, PointsAtTheLastComponent) {
    char buffer[MAX_PATH];
    LPSTR filePart = nullptr;
    ASSERT_GT(GetFullPathNameA("data\\cars.sas7bdat", MAX_PATH, buffer, &filePart), 0u);
    EXPECT_STREQ(filePart, "cars.sas7bdat");
    ASSERT_GT(GetFullPathNameA("C:\\data\\", MAX_PATH, buffer, &filePart), 0u);
    EXPECT_EQ(filePart, nullptr);
}

TEST_F(FullPathName, AsksForALargerBufferWithoutWritingPastIt) {
    const std::string full = "C:\\work\\cars.sas7bdat";  // 21 bytes
    std::string buffer(32, '#');
    EXPECT_EQ(GetFullPathNameA("cars.sas7bdat", 21, buffer.data(), nullptr), 22u);
    EXPECT_EQ(buffer, std::string(32, '#'));
    EXPECT_EQ(GetFullPathNameA("cars.sas7bdat", 0, nullptr, nullptr), 22u);
    EXPECT_EQ(GetFullPathNameA("cars.sas7bdat", 22, buffer.data(), nullptr), 21u);
    EXPECT_EQ(buffer.substr(0, 22), full + '\0');
    EXPECT_EQ(buffer[22], '#');
}

TEST_F(FullPathName, RefusesAnEmptyPath) {
    char buffer[MAX_PATH];
    SetLastError(0);
    EXPECT_EQ(GetFullPathNameA("", MAX_PATH, buffer, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
}

}  // namespace
