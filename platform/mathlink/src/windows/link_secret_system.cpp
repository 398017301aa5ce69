// What the link's secret needs of Windows: its random source and the environment.
#include <windows.h>
// After windows.h, whose types it uses.
#include <bcrypt.h>

#include <cstdlib>

#include "link_secret.h"

namespace ml {

bool random_bytes(std::span<std::uint8_t> out, std::string& why) {
    const NTSTATUS status =
        ::BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) {
        why = "reading the system's random source (BCryptGenRandom): status " + std::to_string(status);
        return false;
    }
    return true;
}

void remove_environment_variable(const char* name) {
    // Both copies: the C runtime's, which getenv reads, and the process's, which
    // CreateProcess hands on.
    ::_putenv_s(name, "");
    ::SetEnvironmentVariableA(name, nullptr);
}

}  // namespace ml
