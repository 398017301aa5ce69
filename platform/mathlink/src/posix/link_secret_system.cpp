// What the link's secret needs of Linux: its random source and the environment.
#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "link_secret.h"

namespace ml {

bool random_bytes(std::span<std::uint8_t> out, std::string& why) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t got = ::getrandom(out.data() + done, out.size() - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            why = std::string("reading the system's random source (getrandom): ") + std::strerror(errno);
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

void remove_environment_variable(const char* name) {
    ::unsetenv(name);
}

}  // namespace ml
