// PathIsUNCA: \\server\share forms, and \\?\UNC\ ones; no other \\?\ path.
#include <strings.h>

#include "shlwapi.h"

extern "C" BOOL PathIsUNCA(LPCSTR path) {
    if (path == nullptr || path[0] != '\\' || path[1] != '\\') return FALSE;
    if (path[2] != '?') return TRUE;
    return path[3] == '\\' && strncasecmp(path + 4, "UNC\\", 4) == 0 ? TRUE : FALSE;
}
