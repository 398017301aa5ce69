// Every encoding the reader knows, with a text that ends in a character beyond
// ASCII: iconv writes it, the decoder must give all of it back. Some of glibc's
// converters (CP1255, CP1258) hold a last character back until told the text ended.
#include <gtest/gtest.h>
#include <iconv.h>

#include <set>
#include <string>

#include "sas/encoding.h"
#include "sas/format_error.h"
#include "sas/text_decoder.h"

namespace {

struct Sample {
    std::uint8_t code;
    const char* utf8;
};

constexpr Sample kSamples[] = {
    {20, "東京"},    {29, "café"},     {30, "Łódź"},     {31, "ĉirkaŭ"},  {32, "ąžuolų"},   {33, "Привет"},
    {34, "سلام"},    {35, "Καλημέρα"}, {36, "שלום"},     {37, "Güneş"},   {38, "Þórð"},     {39, "ไทย"},
    {40, "100 €"},   {41, "café"},     {42, "São Tomé"}, {43, "Łódź"},    {44, "Güneş"},    {45, "100 €"},
    {46, "שלום"},    {47, "ﺱ"},        {48, "Ærø"},      {49, "Привет"},  {50, "Καλημέρα"}, {51, "ไทย"},
    {52, "ąžuolų"},  {53, "garaaž"},   {54, "cà phê"},   {55, "سلام"},    {56, "Καλημέρα"}, {57, "ąžuolų"},
    {58, "avô"},     {59, "été"},      {60, "Łódź"},     {61, "Привет"},  {62, "café"},     {63, "Καλημέρα"},
    {64, "Güneş"},   {65, "שלום"},     {66, "سلام"},     {67, "ąžuolų"},  {68, "café"},     {69, "café"},
    {70, "سلام"},    {71, "שלום"},     {72, "Καλημέρα"}, {73, "ไทย"},     {75, "Güneş"},    {76, "Привіт"},
    {118, "中文"},   {119, "中文"},    {123, "中文"},    {125, "中文"},   {126, "中文"},    {128, "中文"},
    {134, "日本語"}, {136, "日本語"},  {138, "日本語"},  {140, "한국어"}, {141, "한국어"},  {142, "한국어"},
    {163, "Þú"},     {167, "日本語"},  {168, "한국어"},  {169, "中文"},   {172, "中文"},    {205, "中文"},
    {227, "tŷ"},     {242, "ąžuolų"},  {245, "noć"},     {246, "Привет"}, {247, "Ţară"},    {248, "日本語"},
};

// The bytes iconv writes for the text, told that it ends; empty when iconv lacks the encoding.
std::string Encoded(const std::string& iconvName, const std::string& utf8) {
    const iconv_t cd = iconv_open(iconvName.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    const bool converted = iconv(cd, &in, &inLeft, &to, &toLeft) != static_cast<std::size_t>(-1) &&
                           iconv(cd, nullptr, nullptr, &to, &toLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    EXPECT_TRUE(converted) << utf8 << " has no form in " << iconvName;
    out.resize(out.size() - toLeft);
    return out;
}

std::u16string Utf16(const std::string& utf8) {
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? lead : lead & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(static_cast<char16_t>(c));  // the samples lie in the basic plane
        i += n;
    }
    return out;
}

TEST(CodePages, EveryKnownEncodingKeepsTheLastCharacter) {
    for (const Sample& sample : kSamples) {
        const sas::Encoding encoding = sas::EncodingOf(sample.code, "CP1252");
        SCOPED_TRACE(encoding.sasName + " (" + encoding.iconvName + "): " + sample.utf8);
        const std::string bytes = Encoded(encoding.iconvName, sample.utf8);
        sas::TextDecoder decoder(encoding);
        if (bytes.empty()) {
            // glibc has no converter: the reader says so rather than guess.
            EXPECT_THROW(decoder.ToUtf8("\xC0"), sas::FormatError);
            continue;
        }
        EXPECT_EQ(decoder.ToUtf8(bytes), sample.utf8);
        EXPECT_EQ(decoder.ToUtf16(bytes), Utf16(sample.utf8));
        // Twice on one decoder: nothing of one text is left over for the next.
        EXPECT_EQ(decoder.ToUtf8(bytes + bytes), std::string(sample.utf8) + sample.utf8);
    }
}

TEST(CodePages, TheTableCoversEveryEncodingTheReaderKnows) {
    std::set<int> sampled;
    for (const Sample& sample : kSamples) sampled.insert(sample.code);
    for (int code = 1; code < 256; ++code) {
        const sas::Encoding encoding = sas::EncodingOf(static_cast<std::uint8_t>(code), "CP1252");
        // us-ascii holds no character beyond ASCII to end a text with.
        if (encoding.sasName == "unknown" || encoding.sasName == "us-ascii") continue;
        EXPECT_TRUE(sampled.count(code)) << "no sample for " << encoding.sasName << " (" << code << ")";
    }
}

TEST(CodePages, ACharacterHeldBackComesBeforeTheReplacementOfAnInvalidByte) {
    sas::TextDecoder hebrew(sas::EncodingOf(65, "CP1252"));
    EXPECT_EQ(hebrew.ToUtf8("\xF9\xFF"), "ש\uFFFD");
    EXPECT_EQ(hebrew.ToUtf8("\xF9\xFF\xF9"), "ש\uFFFDש");
}

}  // namespace
