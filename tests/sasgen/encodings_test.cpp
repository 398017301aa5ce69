// sasgen labels a file by the reader's table: the name a user gives is the code
// the reader reads the file by, with the same converter.
#include <gtest/gtest.h>

#include <string>

#include "sas/encoding.h"
#include "sasgen/writer.h"

namespace {

TEST(SasgenEncodings, EveryNameIsTheCodeTheReaderReadsItBy) {
    for (const sas::KnownEncoding& known : sas::KnownEncodings()) {
        SCOPED_TRACE(known.sasName);
        const auto code = sasgen::encoding_code(known.sasName);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, known.code);
        EXPECT_EQ(std::string(sasgen::iconv_name(*code)), known.iconvName ? known.iconvName : "");
    }
}

TEST(SasgenEncodings, Latin5IsTurkishAndLatin9HasTheEuro) {
    EXPECT_EQ(sasgen::encoding_code("latin5"), 37);
    EXPECT_EQ(sasgen::iconv_name(37), "ISO-8859-9");
    EXPECT_EQ(sasgen::encoding_code("latin9"), 40);
    EXPECT_EQ(sasgen::iconv_name(40), "ISO-8859-15");
    EXPECT_EQ(sasgen::encoding_code("windows-1252"), 62);
}

}  // namespace
