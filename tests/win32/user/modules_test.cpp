// Module handles, file names and resources, with a shared library loaded at run time.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "libloaderapi.h"
#include "winerror.h"
#include "winuser.h"

namespace {

constexpr const char* kModuleName = "win32_user_test_module";

TEST(Modules, AModuleIsReportedOnlyWhileLoadedAndAskingDoesNotLoadIt) {
    EXPECT_EQ(GetModuleHandleA(kModuleName), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(GetModuleHandleA(kModuleName), nullptr);

    void* loaded = dlopen(TEST_MODULE_PATH, RTLD_NOW);
    ASSERT_NE(loaded, nullptr) << dlerror();
    HMODULE module = GetModuleHandleA(kModuleName);
    EXPECT_NE(module, nullptr);
    EXPECT_EQ(GetModuleHandleA("WIN32_USER_TEST_MODULE.DLL"), nullptr) << "names keep their case";
    EXPECT_EQ(GetModuleHandleA("win32_user_test_module.dll"), module);

    HICON icon = LoadIconA(module, "TestIcon");
    EXPECT_EQ(static_cast<void*>(icon), dlsym(loaded, "module_resource_TestIcon"));
    EXPECT_EQ(LoadIconA(module, "NoSuchIcon"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));

    char fileName[MAX_PATH];
    DWORD length = GetModuleFileNameA(module, fileName, sizeof fileName);
    std::string name(fileName, length);
    EXPECT_EQ(name.substr(0, 3), "Z:\\");
    EXPECT_EQ(name.substr(name.rfind('\\') + 1), "libwin32_user_test_module.so");
    dlclose(loaded);
}

TEST(Modules, TheProgramsModuleNamesTheProgramsFile) {
    HMODULE program = GetModuleHandleA(nullptr);
    ASSERT_NE(program, nullptr);
    char fileName[MAX_PATH];
    DWORD length = GetModuleFileNameA(program, fileName, sizeof fileName);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(std::strlen(fileName), length);
    EXPECT_EQ(std::string(fileName).substr(std::string(fileName).rfind('\\') + 1), "win32_user_modules_test");
    char sameName[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameA(nullptr, sameName, sizeof sameName), length);
    EXPECT_STREQ(sameName, fileName);
}

TEST(Modules, ATooSmallBufferGetsTheNameCutAndTerminated) {
    char wholeName[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(nullptr, wholeName, sizeof wholeName), 4u);
    char fileName[8];
    std::memset(fileName, 'x', sizeof fileName);
    EXPECT_EQ(GetModuleFileNameA(nullptr, fileName, 5), 5u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(fileName), std::string(wholeName, 4));
    EXPECT_EQ(fileName[5], 'x');
}

TEST(Modules, HandlesThatNameNoLoadedModuleAreRefused) {
    int notAModule = 0;
    HMODULE bogus = reinterpret_cast<HMODULE>(&notAModule);
    char fileName[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameA(bogus, fileName, sizeof fileName), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadIconA(bogus, "TestIcon"), nullptr);
}

TEST(Resources, SystemIconCursorAndBrushAreSharedAndOthersAreNot) {
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, IDI_APPLICATION), LoadIconA(nullptr, IDI_APPLICATION));
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    EXPECT_NE(GetStockObject(WHITE_BRUSH), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, "MLIcon"), nullptr);
    EXPECT_EQ(GetStockObject(4), nullptr);
}

}  // namespace
