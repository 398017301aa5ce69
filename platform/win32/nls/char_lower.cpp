// CharLowerBuffA: lowering in place by the ANSI code page's letters.
#include <array>
#include <mutex>
#include <unordered_map>

#include "code_pages.h"
#include "unicode_case.h"
#include "winnls.h"

using namespace win32::nls;

namespace {

using ByteTable = std::array<BYTE, 256>;

bool IsAsciiUpper(BYTE b) {
    return b >= 'A' && b <= 'Z';
}

// A character whose lower case has another length in this code page stays as it is.
bool LowerOneCharacter(UINT codePage, char* character, int length) {
    WCHAR units[2];
    const int count = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, character, length, units, 2);
    if (count != 1) return false;  // invalid, or outside the Basic Multilingual Plane
    const WCHAR lowered = static_cast<WCHAR>(LowerCaseOf(units[0]));
    if (lowered == units[0]) return false;
    char bytes[4];
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = codePage == CP_UTF8 ? nullptr : &usedDefault;
    const int written = WideCharToMultiByte(codePage, 0, &lowered, 1, bytes, sizeof bytes, nullptr, usedDefaultOut);
    if (written != length || usedDefault) return false;
    for (int i = 0; i < length; ++i) character[i] = bytes[i];
    return true;
}

ByteTable BuildLowerTable(UINT codePage) {
    ByteTable table;
    for (int b = 0; b < 256; ++b) {
        char c = static_cast<char>(IsAsciiUpper(static_cast<BYTE>(b)) ? b + 32 : b);
        if (b >= 0x80) LowerOneCharacter(codePage, &c, 1);
        table[b] = static_cast<BYTE>(c);
    }
    return table;
}

const ByteTable& LowerTableOf(UINT codePage) {
    static std::mutex mutex;
    static std::unordered_map<UINT, ByteTable> tables;
    std::lock_guard lock(mutex);
    auto found = tables.find(codePage);
    if (found == tables.end()) found = tables.emplace(codePage, BuildLowerTable(codePage)).first;
    return found->second;
}

int Utf8SequenceLength(BYTE lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

}  // namespace

extern "C" DWORD CharLowerBuffA(LPSTR text, DWORD length) {
    if (text == nullptr) return 0;
    const UINT codePage = GetACP();
    if (codePage == CP_UTF8) {
        for (DWORD i = 0; i < length;) {
            const BYTE b = static_cast<BYTE>(text[i]);
            const int sequence = Utf8SequenceLength(b);
            if (sequence == 1) {
                if (IsAsciiUpper(b)) text[i] = static_cast<char>(b + 32);
                ++i;
                continue;
            }
            if (i + sequence <= length) LowerOneCharacter(codePage, text + i, sequence);
            i += static_cast<DWORD>(sequence);
        }
    } else if (IsDoubleByteCodePage(codePage)) {
        for (DWORD i = 0; i < length; ++i) {
            const BYTE b = static_cast<BYTE>(text[i]);
            if (IsLeadByteIn(codePage, b)) {
                ++i;  // its trail byte is no letter of its own
            } else if (IsAsciiUpper(b)) {
                text[i] = static_cast<char>(b + 32);
            }
        }
    } else {
        const ByteTable& table = LowerTableOf(codePage);
        for (DWORD i = 0; i < length; ++i) text[i] = static_cast<char>(table[static_cast<BYTE>(text[i])]);
    }
    return length;
}
