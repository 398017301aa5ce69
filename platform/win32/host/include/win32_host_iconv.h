// For other stand-ins only, never for the program: whole texts through iconv as
// the code page stand-in converts them, so that every stand-in gets the same text.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace win32 {

// An iconv descriptor, open from construction to destruction.
class IconvDescriptor {
  public:
    IconvDescriptor(const char* to, const char* from);
    ~IconvDescriptor();
    IconvDescriptor(const IconvDescriptor&) = delete;
    IconvDescriptor& operator=(const IconvDescriptor&) = delete;

    bool IsOpen() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return handle_; }

  private:
    iconv_t handle_;
};

// out becomes the whole of input converted, with what iconv holds back at the
// end (CP1255 and CP1258 wait for a combining mark). A sequence that cannot be
// converted becomes replacement, and the conversion goes on skip bytes later.
void ConvertWholeText(const IconvDescriptor& descriptor, std::span<const char> input, std::string& out,
                      std::string_view replacement, std::size_t skip);

}  // namespace win32
