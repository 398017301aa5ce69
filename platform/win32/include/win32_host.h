// How the host's paths appear to a Windows program.
#ifndef VELDRIN_WIN32_HOST_H
#define VELDRIN_WIN32_HOST_H

#include <string>
#include <string_view>

namespace win32 {

std::string WindowsPathOf(std::string_view hostPath);

}  // namespace win32

#endif
