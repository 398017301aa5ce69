#include "sas/encoding.h"

#include <array>

namespace sas {
namespace {

using Known = KnownEncoding;

// Where SAS's name and iconv's differ in coverage, the iconv name is the
// superset SAS actually writes: files marked euc-cn hold GBK text, and
// shift-jis files hold Windows' variant, whose 0x5C is a backslash.
constexpr std::array kKnown{
    Known{0, "any", nullptr},
    Known{20, "utf-8", "UTF-8"},
    Known{28, "us-ascii", "US-ASCII"},
    Known{29, "latin1", "ISO-8859-1"},
    Known{30, "latin2", "ISO-8859-2"},
    Known{31, "latin3", "ISO-8859-3"},
    Known{32, "latin4", "ISO-8859-4"},
    Known{33, "cyrillic", "ISO-8859-5"},
    Known{34, "arabic", "ISO-8859-6"},
    Known{35, "greek", "ISO-8859-7"},
    Known{36, "hebrew", "ISO-8859-8"},
    Known{37, "latin5", "ISO-8859-9"},
    Known{38, "latin6", "ISO-8859-10"},
    Known{39, "thai", "ISO-8859-11"},
    Known{40, "latin9", "ISO-8859-15"},
    Known{41, "pcoem437", "CP437"},
    Known{42, "pcoem850", "CP850"},
    Known{43, "pcoem852", "CP852"},
    Known{44, "pcoem857", "CP857"},
    Known{45, "pcoem858", "CP858"},
    Known{46, "pcoem862", "CP862"},
    Known{47, "pcoem864", "CP864"},
    Known{48, "pcoem865", "CP865"},
    Known{49, "pcoem866", "CP866"},
    Known{50, "pcoem869", "CP869"},
    Known{51, "pcoem874", "CP874"},
    Known{52, "pcoem921", "CP921"},
    Known{53, "pcoem922", "CP922"},
    Known{54, "pcoem1129", "CP1129"},
    Known{55, "pcoem720", "CP720"},
    Known{56, "pcoem737", "CP737"},
    Known{57, "pcoem775", "CP775"},
    Known{58, "pcoem860", "CP860"},
    Known{59, "pcoem863", "CP863"},
    Known{60, "wlatin2", "CP1250"},
    Known{61, "wcyrillic", "CP1251"},
    Known{62, "wlatin1", "CP1252"},
    Known{63, "wgreek", "CP1253"},
    Known{64, "wturkish", "CP1254"},
    Known{65, "whebrew", "CP1255"},
    Known{66, "warabic", "CP1256"},
    Known{67, "wbaltic", "CP1257"},
    Known{68, "wvietnamese", "CP1258"},
    Known{69, "macroman", "MACINTOSH"},
    Known{70, "macarabic", "MACARABIC"},
    Known{71, "machebrew", "MACHEBREW"},
    Known{72, "macgreek", "MACGREEK"},
    Known{73, "macthai", "MACTHAI"},
    Known{75, "macturkish", "MACTURKISH"},
    Known{76, "macukraine", "MACUKRAINIAN"},
    Known{118, "big5 (ywin)", "CP950"},
    Known{119, "euc-tw", "EUC-TW"},
    Known{123, "big5", "BIG5"},
    Known{125, "euc-cn", "GB18030"},
    Known{126, "zwin", "CP936"},
    Known{128, "zpce", "CP936"},
    Known{134, "euc-jp", "EUC-JP"},
    Known{136, "j932", "CP932"},
    Known{138, "shift-jis", "CP932"},
    Known{140, "euc-kr", "EUC-KR"},
    Known{141, "kwin", "CP949"},
    Known{142, "kpce", "CP949"},
    Known{163, "maciceland", "MAC-IS"},
    Known{167, "iso-2022-jp", "ISO-2022-JP"},
    Known{168, "iso-2022-kr", "ISO-2022-KR"},
    Known{169, "iso-2022-cn", "ISO-2022-CN"},
    Known{172, "iso-2022-cn-ext", "ISO-2022-CN-EXT"},
    Known{205, "gb18030", "GB18030"},
    Known{227, "latin8", "ISO-8859-14"},
    Known{242, "latin7", "ISO-8859-13"},
    Known{245, "maccroatian", "MACCROATIAN"},
    Known{246, "maccyrillic", "MAC-CYRILLIC"},
    Known{247, "macromania", "MACROMANIA"},
    Known{248, "shift-jisx0213", "SHIFT_JISX0213"},
};

}  // namespace

std::span<const KnownEncoding> KnownEncodings() {
    return kKnown;
}

Encoding EncodingOf(std::uint8_t code, std::string_view ansiIconvName) {
    for (const Known& known : kKnown) {
        if (known.code == code) {
            return {code, known.sasName, known.iconvName ? std::string(known.iconvName) : std::string(ansiIconvName)};
        }
    }
    // An unknown code: SAS wrote it, so the session's code page is the best guess.
    return {code, "unknown", std::string(ansiIconvName)};
}

}  // namespace sas
