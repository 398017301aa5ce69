// Texts outside ASCII under the locales a shell has when nobody chose one: the program
// and the minikernel both take UTF-8, so a data set's Chinese texts, and a path in
// Chinese, arrive whole in every output format.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kernel_calls.h"
#include "program_run.h"
#include "scratch_folder.h"

namespace veldrin::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kChineseDataSet = fs::path(VELDRIN_SHARED_DIR) / "corpus" / "csharp-chinese_column_works.sas7bdat";

TEST(LocaleEndToEnd, NoLocaleCAndPosixMeanUtf8AtBothEnds) {
    if (!fs::exists(kChineseDataSet)) {
        GTEST_SKIP() << "no " << kChineseDataSet << ": the shared folder is absent";
    }
    ScratchFolder scratch;
    const fs::path folder = scratch.path() / "\xE6\x95\xB0\xE6\x8D\xAE";  // 数据
    fs::create_directory(folder);
    fs::copy_file(kChineseDataSet, folder / "chinese.sas7bdat");
    const std::string call = VeldrinCallOf(WindowsPathOf(folder / "chinese.sas7bdat"));

    struct Format {
        const char* name;
        std::string answer;
    };
    const std::vector<Format> formats{
        {"input", "{{\"\xE6\xB5\x8B\xE8\xAF\x95\"}, {123.}}\n"},  // 测试
        {"json", "[[\"\xE6\xB5\x8B\xE8\xAF\x95\"],[123]]\n"},
        {"csv", "\xE6\xB5\x8B\xE8\xAF\x95\n123\n"},
    };
    // env -i: nothing of the test's own environment, LANG and LC_ALL included.
    const std::vector<std::vector<std::string>> locales{
        {},
        {"LANG=C"},
        {"LC_ALL=POSIX"},
        {"LC_ALL=C", "LANG=de_DE.ISO-8859-1"},
    };
    for (const auto& locale : locales) {
        for (const Format& format : formats) {
            SCOPED_TRACE(::testing::PrintToString(locale) + " --format " + format.name);
            std::vector<std::string> arguments{"-i"};
            arguments.insert(arguments.end(), locale.begin(), locale.end());
            arguments.insert(arguments.end(),
                             {MinikernelPath(), "--format", format.name, "-e", call, "--", VeldrinPath()});
            const ProgramRun run = RunProgram("/usr/bin/env", arguments);
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(run.out, format.answer) << run.err;
        }
    }
}

}  // namespace
}  // namespace veldrin::testing
