// Lead bytes: where a character of a double-byte code page takes two bytes.
#include "code_pages.h"
#include "winnls.h"

using win32::nls::IsLeadByteIn;
using win32::nls::ResolveCodePage;

extern "C" BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar) {
    return IsLeadByteIn(ResolveCodePage(codePage), testChar) ? TRUE : FALSE;
}

extern "C" BOOL IsDBCSLeadByte(BYTE testChar) {
    return IsDBCSLeadByteEx(CP_ACP, testChar);
}

extern "C" LPSTR CharNextA(LPCSTR text) {
    if (text == nullptr) return nullptr;
    if (*text == '\0') return const_cast<LPSTR>(text);
    // A lead byte before the terminator stands alone.
    if (IsDBCSLeadByte(static_cast<BYTE>(*text)) && text[1] != '\0') return const_cast<LPSTR>(text + 2);
    return const_cast<LPSTR>(text + 1);
}
