#include "code_pages.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "win32_host_text.h"
#include "winnls.h"

namespace win32::nls {
namespace {

// OEM code page of each ANSI code page, as an English-speaking system pairs them.
constexpr std::array<std::pair<UINT, UINT>, 12> kOemOfAnsi{{
    {1250, 852},
    {1251, 866},
    {1252, 437},
    {1253, 737},
    {1254, 857},
    {1255, 862},
    {1256, 720},
    {1257, 775},
    {1258, 1258},
    {874, 874},
    {65001, 65001},
    {20932, 20932},
}};

std::string NormalisedCodeset(std::string_view codeset) {
    std::string out;
    for (char c : codeset) {
        if (c == '-' || c == '_') continue;
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

struct CodesetChoice {
    std::string_view codeset;  // normalised: lower case, no '-' or '_'
    UINT codePage;
};

constexpr std::array<CodesetChoice, 42> kCodesets{{
    {"utf8", 65001},    {"sjis", 932},       {"shiftjis", 932},  {"cp932", 932},     {"windows31j", 932},
    {"mskanji", 932},   {"pck", 932},        {"eucjp", 20932},   {"ujis", 20932},    {"gbk", 936},
    {"gb2312", 936},    {"euccn", 936},      {"cp936", 936},     {"gb18030", 54936}, {"euckr", 949},
    {"cp949", 949},     {"uhc", 949},        {"big5", 950},      {"big5hkscs", 950}, {"cp950", 950},
    {"iso88591", 1252}, {"iso885915", 1252}, {"iso88592", 1250}, {"iso88595", 1251}, {"koi8r", 1251},
    {"koi8u", 1251},    {"iso88596", 1256},  {"iso88597", 1253}, {"iso88598", 1255}, {"iso88599", 1254},
    {"iso88594", 1257}, {"iso885913", 1257}, {"tis620", 874},    {"iso885911", 874}, {"cp1250", 1250},
    {"cp1251", 1251},   {"cp1252", 1252},    {"cp1253", 1253},   {"cp1254", 1254},   {"cp1255", 1255},
    {"cp1256", 1256},   {"cp1257", 1257},
}};

// Windows' code pages by the names glibc's iconv gives them; a code page without an
// entry has no converter, as one that Windows lacks.
constexpr std::array<CodePageName, 48> kCodePageNames{{
    {437, "CP437"},        {737, "CP737"},        {775, "CP775"},        {850, "CP850"},         {852, "CP852"},
    {855, "CP855"},        {857, "CP857"},        {858, "CP858"},        {860, "CP860"},         {861, "CP861"},
    {862, "CP862"},        {863, "CP863"},        {864, "CP864"},        {865, "CP865"},         {866, "CP866"},
    {869, "CP869"},        {874, "CP874"},        {932, "CP932"},        {936, "CP936"},         {949, "CP949"},
    {950, "CP950"},        {1250, "CP1250"},      {1251, "CP1251"},      {1252, "CP1252"},       {1253, "CP1253"},
    {1254, "CP1254"},      {1255, "CP1255"},      {1256, "CP1256"},      {1257, "CP1257"},       {1258, "CP1258"},
    {20127, "US-ASCII"},   {20866, "KOI8-R"},     {20932, "EUC-JP"},     {21866, "KOI8-U"},      {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"}, {28593, "ISO-8859-3"}, {28594, "ISO-8859-4"}, {28595, "ISO-8859-5"},  {28596, "ISO-8859-6"},
    {28597, "ISO-8859-7"}, {28598, "ISO-8859-8"}, {28599, "ISO-8859-9"}, {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"},
    {54936, "GB18030"},    {65000, "UTF-7"},      {65001, "UTF-8"},
}};

}  // namespace

UINT ResolveCodePage(UINT codePage) {
    switch (codePage) {
        case CP_ACP:
        case CP_THREAD_ACP: return GetACP();
        case CP_OEMCP: {
            const UINT ansi = GetACP();
            const auto* pair =
                std::find_if(kOemOfAnsi.begin(), kOemOfAnsi.end(), [ansi](const auto& p) { return p.first == ansi; });
            return pair != kOemOfAnsi.end() ? pair->second : ansi;
        }
        default: return codePage;
    }
}

bool IsDoubleByteCodePage(UINT codePage) {
    switch (codePage) {
        case 932:
        case 936:
        case 949:
        case 950:
        case 20932:
        case 54936: return true;
        default: return false;
    }
}

bool IsLeadByteIn(UINT codePage, BYTE byte) {
    switch (codePage) {
        case 932: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        case 936:
        case 949:
        case 950:
        case 54936: return byte >= 0x81 && byte <= 0xFE;
        case 20932: return byte == 0x8E || (byte >= 0xA1 && byte <= 0xFE);
        default: return false;
    }
}

UINT AnsiCodePageOfLocale(std::string_view localeName) {
    // As today's runtimes take it: no locale, or the C or POSIX locale, means UTF-8.
    if (localeName.empty() || localeName == "C" || localeName == "POSIX") return CP_UTF8;
    const auto dot = localeName.find('.');
    if (dot == std::string_view::npos) return 1252;
    std::string_view codeset = localeName.substr(dot + 1);
    codeset = codeset.substr(0, codeset.find('@'));
    const std::string wanted = NormalisedCodeset(codeset);
    for (const auto& choice : kCodesets) {
        if (choice.codeset == wanted) return choice.codePage;
    }
    return 1252;
}

std::span<const CodePageName> CodePageNames() {
    return kCodePageNames;
}

}  // namespace win32::nls

const char* win32::IconvNameOf(UINT codePage) {
    for (const auto& known : nls::CodePageNames()) {
        if (known.codePage == codePage) return known.iconvName;
    }
    return nullptr;
}
