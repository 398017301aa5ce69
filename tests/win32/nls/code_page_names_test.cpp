// The one table of code pages and the names iconv opens them by.
#include <gtest/gtest.h>
#include <iconv.h>

#include <utility>

#include "code_pages.h"
#include "win32_host_text.h"
#include "winerror.h"
#include "winnls.h"

namespace {

const iconv_t kNotOpened = reinterpret_cast<iconv_t>(-1);

TEST(CodePageNames, EveryNameOpensBothWaysAndConvertsThroughTheCodePageFunctions) {
    for (const auto& [codePage, name] : win32::nls::CodePageNames()) {
        SCOPED_TRACE(codePage);
        for (const auto& [to, from] : {std::pair{"UTF-16LE", name}, std::pair{name, "UTF-16LE"}}) {
            const iconv_t descriptor = iconv_open(to, from);
            EXPECT_NE(descriptor, kNotOpened) << "iconv_open(\"" << to << "\", \"" << from << "\")";
            if (descriptor != kNotOpened) iconv_close(descriptor);
        }
        EXPECT_STREQ(win32::IconvNameOf(codePage), name);
        WCHAR unit = 0;
        EXPECT_EQ(MultiByteToWideChar(codePage, 0, "A", 1, &unit, 1), 1);
        EXPECT_EQ(unit, u'A');
    }
}

TEST(CodePageNames, ACodePageWithoutAnEntryHasNoConverter) {
    // 720 is a Windows code page that glibc's iconv lacks; 28600 and 12345 are none.
    for (const UINT codePage : {720u, 28600u, 12345u}) {
        SCOPED_TRACE(codePage);
        EXPECT_EQ(win32::IconvNameOf(codePage), nullptr);
        WCHAR unit = 0;
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(MultiByteToWideChar(codePage, 0, "A", 1, &unit, 1), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
}

}  // namespace
