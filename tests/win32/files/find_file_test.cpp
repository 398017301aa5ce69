// FindFirstFileA over real folders: files, directories, wildcards, case, path forms.
#include <string>
#include <vector>

#include "drive_fixture.h"
#include "fileapi.h"
#include "winerror.h"

namespace {

struct Found {
    bool found;
    std::string name;  // of the first entry, or the error's number
    DWORD attributes;
};

Found Find(const std::string& path) {
    WIN32_FIND_DATAA data;
    SetLastError(0);
    const HANDLE search = FindFirstFileA(path.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return {false, std::to_string(GetLastError()), 0};
    EXPECT_TRUE(FindClose(search));
    return {true, data.cFileName, data.dwFileAttributes};
}

class FindFirstFile : public DriveC {
  protected:
    void SetUp() override {
        DriveC::SetUp();
        MakeFile("Data/Cars.sas7bdat");
        MakeFile("Data/class.sas7bdat");
        MakeDirectory("Data/old.sas7bdat");
        MakeDirectory("Data/empty");
        MakeFile("Data/twins/Same.txt");
        MakeFile("Data/twins/same.TXT");
        MakeFile("Data/README");
    }
};

struct Case {
    const char* path;
    bool found;
    const char* name;  // first entry found, or the error
};

void ExpectAll(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        const Found result = Find(c.path);
        EXPECT_EQ(result.found, c.found) << c.path << " gave " << result.name;
        EXPECT_EQ(result.name, c.name) << c.path;
    }
}

const std::string kFileNotFound = std::to_string(ERROR_FILE_NOT_FOUND);
const std::string kPathNotFound = std::to_string(ERROR_PATH_NOT_FOUND);

TEST_F(FindFirstFile, FindsFilesAndDirectoriesWhateverTheCaseOfTheirNames) {
    ExpectAll({
        {"C:\\Data\\Cars.sas7bdat", true, "Cars.sas7bdat"},
        {"C:\\DATA\\CARS.SAS7BDAT", true, "Cars.sas7bdat"},
        {"c:/data/cars.sas7bdat", true, "Cars.sas7bdat"},
        {"C:\\Data\\old.sas7bdat", true, "old.sas7bdat"},
        {"C:\\Data\\empty", true, "empty"},
        {"C:\\Data\\Cars.sas7bdat.", true, "Cars.sas7bdat"},
        {"C:\\Data\\twins\\Same.txt", true, "Same.txt"},              // the exact host name first
        {"C:\\Data\\twins\\SAME.TXT", false, kFileNotFound.c_str()},  // two differ only in case
        {"C:\\Data\\missing.sas7bdat", false, kFileNotFound.c_str()},
        {"C:\\Nope\\cars.sas7bdat", false, kPathNotFound.c_str()},
        {"C:\\Data\\Cars.sas7bdat\\x", false, kPathNotFound.c_str()},
        {"C:\\Data\\", false, kFileNotFound.c_str()},
        {"C:\\", false, kFileNotFound.c_str()},
        {"", false, kPathNotFound.c_str()},
    });
    EXPECT_EQ(Find("C:\\Data\\old.sas7bdat").attributes & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(Find("C:\\Data\\Cars.sas7bdat").attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST_F(FindFirstFile, MatchesWildcardsInTheLastComponentOnly) {
    ExpectAll({
        {"C:\\Data\\*.sas7bdat", true, "Cars.sas7bdat"},
        {"C:\\Data\\*.SAS7BDAT", true, "Cars.sas7bdat"},
        {"C:\\Data\\cl?ss.*", true, "class.sas7bdat"},
        {"C:\\Data\\o*", true, "old.sas7bdat"},
        {"C:\\Data\\*.csv", false, kFileNotFound.c_str()},
        {"C:\\Data\\R*.*", true, "README"},  // *.* also matches names without a dot
        {"C:\\Data\\*", true, "."},          // a folder that is no root lists . and ..
        {"C:\\Data\\empty\\*.sas7bdat", false, kFileNotFound.c_str()},
        {"C:\\*", true, "Data"},  // a drive's root has neither
        {"C:\\D*\\Cars.sas7bdat", false, std::to_string(ERROR_INVALID_NAME).c_str()},
    });
}

TEST_F(FindFirstFile, ResolvesRelativeRootedAndDriveRelativePaths) {
    EnterDirectory("Data/empty");  // C:\Data\empty
    ExpectAll({
        {"..\\Cars.sas7bdat", true, "Cars.sas7bdat"},
        {"..\\..\\Data\\.\\old.sas7bdat", true, "old.sas7bdat"},
        {"\\Data\\Cars.sas7bdat", true, "Cars.sas7bdat"},
        {"C:..\\Cars.sas7bdat", true, "Cars.sas7bdat"},
        {".", true, "empty"},
        {"..", true, "Data"},
        {"Cars.sas7bdat", false, kFileNotFound.c_str()},
    });
}

TEST_F(FindFirstFile, NamesNoHostFileThroughAnUnmappedDriveOrAShare) {
    ExpectAll({
        {"Q:\\Data\\Cars.sas7bdat", false, kPathNotFound.c_str()},
        {"\\\\server\\share\\Cars.sas7bdat", false, std::to_string(ERROR_BAD_NETPATH).c_str()},
        {"\\\\?\\C:\\Data\\Cars.sas7bdat", false, kPathNotFound.c_str()},
    });
    // Z: is the host's root.
    EXPECT_TRUE(Find("Z:" + (Root() / "Data" / "Cars.sas7bdat").string()).found);
}

TEST_F(FindFirstFile, KeepsATrailByte0x5CInsideAShiftJisDirectoryName) {
    win32::testing::UseAnsiCodePage(932);
    MakeFile("\x95\x5C/x.sas7bdat");  // the directory 表
    ExpectAll({
        {"C:\\\x95\x5C\\x.sas7bdat", true, "x.sas7bdat"},
        {"C:\\\x95\x5C", true, "\x95\x5C"},
        {"C:\\\x95\x5C\\*.sas7bdat", true, "x.sas7bdat"},
    });
    // Read as 1252, the same path ends with a separator.
    win32::testing::UseAnsiCodePage(1252);
    EXPECT_FALSE(Find("C:\\\x95\x5C").found);
}

TEST_F(FindFirstFile, MatchesCodePageLettersIgnoringCase) {
    win32::testing::UseAnsiCodePage(1252);
    MakeFile("\xC4rger.sas7bdat");  // Ärger in 1252
    EXPECT_EQ(Find("C:\\\xE4RGER.SAS7BDAT").name, "\xC4rger.sas7bdat");
    win32::testing::UseAnsiCodePage(65001);
    MakeFile(
        "\xC3\x84"
        "rger.sas7bdat");  // Ärger in UTF-8
    EXPECT_EQ(Find("C:\\\xC3\xA4rger.sas7bdat").name,
              "\xC3\x84"
              "rger.sas7bdat");
}

TEST_F(FindFirstFile, ReadsANameInTheCodePageBeforeLookingForIt) {
    // As Windows reads an ANSI name into UTF-16 before it looks, and as the
    // name reaches a provider: bytes that are no UTF-8 read as U+FFFD.
    win32::testing::UseAnsiCodePage(65001);
    MakeFile("\xFF/x.sas7bdat");
    ExpectAll({
        {"C:\\\xFF\\x.sas7bdat", false, kPathNotFound.c_str()},
        {"C:\\\xFF", false, kFileNotFound.c_str()},
    });
    MakeFile("\xEF\xBF\xBD/x.sas7bdat");  // U+FFFD
    ExpectAll({{"C:\\\xFF\\x.sas7bdat", true, "x.sas7bdat"}, {"C:\\\xFF", true, "\xEF\xBF\xBD"}});
    // In 1252 the byte is a letter, ÿ.
    win32::testing::UseAnsiCodePage(1252);
    ExpectAll({{"C:\\\xFF", true, "\xFF"}});
}

TEST_F(FindFirstFile, EnumeratesEveryMatchThenCloses) {
    WIN32_FIND_DATAA data;
    const HANDLE search = FindFirstFileA("C:\\Data\\*.sas7bdat", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::vector<std::string> names{data.cFileName};
    while (FindNextFileA(search, &data)) names.emplace_back(data.cFileName);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_EQ(names, (std::vector<std::string>{"Cars.sas7bdat", "class.sas7bdat", "old.sas7bdat"}));
    EXPECT_TRUE(FindClose(search));
    SetLastError(0);
    EXPECT_FALSE(FindClose(search));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
