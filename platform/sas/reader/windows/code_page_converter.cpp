// Texts through the system's code pages. Wine lacks some that data sets use
// (GB18030, EUC-KR, EUC-TW, ISO-2022-*, ISO-8859-10/11/14, CP858 among them):
// those fail, naming the encoding, at the first text that needs converting.
#include <windows.h>

#include <cstring>
#include <string_view>

#include "sas/format_error.h"
#include "text_converter.h"

namespace sas::detail {
namespace {

struct Named {
    std::string_view name;  // as encoding.cpp names it for iconv
    UINT codePage;          // 0: Windows has none
};

constexpr Named kCodePages[] = {
    {"UTF-8", CP_UTF8},      {"US-ASCII", 20127},    {"ISO-8859-1", 28591},      {"ISO-8859-2", 28592},
    {"ISO-8859-3", 28593},   {"ISO-8859-4", 28594},  {"ISO-8859-5", 28595},      {"ISO-8859-6", 28596},
    {"ISO-8859-7", 28597},   {"ISO-8859-8", 28598},  {"ISO-8859-9", 28599},      {"ISO-8859-10", 28600},
    {"ISO-8859-11", 28601},  {"ISO-8859-13", 28603}, {"ISO-8859-14", 28604},     {"ISO-8859-15", 28605},
    {"MACINTOSH", 10000},    {"MACARABIC", 10004},   {"MACHEBREW", 10005},       {"MACGREEK", 10006},
    {"MAC-CYRILLIC", 10007}, {"MACROMANIA", 10010},  {"MACUKRAINIAN", 10017},    {"MACTHAI", 10021},
    {"MAC-IS", 10079},       {"MACTURKISH", 10081},  {"MACCROATIAN", 10082},     {"BIG5", 950},
    {"EUC-JP", 20932},       {"EUC-KR", 51949},      {"GB18030", 54936},         {"ISO-2022-JP", 50220},
    {"ISO-2022-KR", 50225},  {"ISO-2022-CN", 50227}, {"ISO-2022-CN-EXT", 50229}, {"EUC-TW", 0},
    {"SHIFT_JISX0213", 0},
};

// "CP1252" and the like name their code page; the table the rest.
UINT CodePageOf(std::string_view name) {
    for (const Named& named : kCodePages) {
        if (named.name == name) return named.codePage;
    }
    if (name.size() > 2 && name.substr(0, 2) == "CP") {
        UINT number = 0;
        for (const char c : name.substr(2)) {
            if (c < '0' || c > '9') return 0;
            number = number * 10 + static_cast<UINT>(c - '0');
        }
        return number;
    }
    return 0;
}

// Code pages that take no flags (the ISO-2022 family): every byte sequence converts.
bool TakesNoFlags(UINT codePage) {
    return codePage >= 50220 && codePage <= 50229;
}

class CodePageConverter final : public TextConverter {
  public:
    CodePageConverter(const Encoding& encoding, bool toUtf16)
        : encoding_(encoding), toUtf16_(toUtf16), codePage_(CodePageOf(encoding.iconvName)) {}

    void Run(std::string_view bytes, std::string& out) override {
        if (codePage_ == 0 || !IsValidCodePage(codePage_)) {
            throw FormatError("texts in encoding " + encoding_.sasName + " (SAS code " +
                              std::to_string(encoding_.code) + ", " + encoding_.iconvName +
                              ") cannot be converted: this system has no code page for it" +
                              (codePage_ != 0 ? " (" + std::to_string(codePage_) + ")" : std::string()));
        }
        Widen(bytes);
        if (toUtf16_) {
            out.resize(wide_.size() * sizeof(wchar_t));
            if (!wide_.empty()) std::memcpy(out.data(), wide_.data(), out.size());
            return;
        }
        const int length = static_cast<int>(wide_.size());
        const int size =
            length == 0 ? 0 : WideCharToMultiByte(CP_UTF8, 0, wide_.data(), length, nullptr, 0, nullptr, nullptr);
        out.resize(static_cast<std::size_t>(size));
        if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide_.data(), length, out.data(), size, nullptr, nullptr);
    }

  private:
    // Appends bytes converted; false, appending nothing, when they are not valid text.
    bool Append(std::string_view bytes) {
        const DWORD flags = TakesNoFlags(codePage_) ? 0 : MB_ERR_INVALID_CHARS;
        const int length = static_cast<int>(bytes.size());
        const int size = MultiByteToWideChar(codePage_, flags, bytes.data(), length, nullptr, 0);
        if (size <= 0) return false;
        const std::size_t at = wide_.size();
        wide_.resize(at + static_cast<std::size_t>(size));
        MultiByteToWideChar(codePage_, flags, bytes.data(), length, wide_.data() + at, size);
        return true;
    }

    // As iconv is used on Linux: an invalid or cut-off sequence gives U+FFFD
    // for its first byte, and the conversion goes on after that byte.
    void Widen(std::string_view bytes) {
        wide_.clear();
        if (bytes.empty() || Append(bytes)) return;
        constexpr std::size_t kLongestSequence = 4;
        std::size_t at = 0;
        while (at < bytes.size()) {
            std::size_t taken = 0;
            for (std::size_t n = 1; n <= kLongestSequence && at + n <= bytes.size() && taken == 0; ++n) {
                if (Append(bytes.substr(at, n))) taken = n;
            }
            if (taken == 0) {
                wide_.push_back(L'\uFFFD');
                taken = 1;
            }
            at += taken;
        }
    }

    Encoding encoding_;
    bool toUtf16_;
    UINT codePage_;
    std::wstring wide_;
};

}  // namespace

std::unique_ptr<TextConverter> OpenTextConverter(const Encoding& encoding, bool toUtf16) {
    return std::make_unique<CodePageConverter>(encoding, toUtf16);
}

}  // namespace sas::detail
