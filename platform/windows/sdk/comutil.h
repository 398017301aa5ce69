// mingw's comutil.h, with raising a COM error declared as not coming back, as
// code written for the Windows SDK takes it: the default handler throws
// _com_error, and this system installs no other.
#pragma once
// Read as the system header it stands for: #include_next is a GCC extension.
#pragma GCC system_header

#ifdef __cplusplus
#include <ole2.h>
[[noreturn]] void WINAPI _com_issue_error(HRESULT);
#endif

#include_next <comutil.h>
