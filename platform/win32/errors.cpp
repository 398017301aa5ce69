// The calling thread's last error, as Win32 keeps it.
#include "winerror.h"

namespace {
thread_local DWORD lastError = ERROR_SUCCESS;
}

extern "C" DWORD GetLastError(void) {
    return lastError;
}
extern "C" void SetLastError(DWORD code) {
    lastError = code;
}
