// Interim until the files area lands: the host's root is drive Z:.
#include <algorithm>

#include "win32_host.h"

namespace win32 {

std::string WindowsPathOf(std::string_view hostPath) {
    std::string path = "Z:" + std::string(hostPath);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

}  // namespace win32
