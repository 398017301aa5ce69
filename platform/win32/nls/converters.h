// iconv descriptors for one code page, opened once per thread and kept.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <span>

#include "windef.h"

namespace win32::nls {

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

struct Converters {
    explicit Converters(const char* iconvName);

    IconvDescriptor toWide;
    IconvDescriptor fromWide;
    // Bytes below 0x80 are the same characters in UTF-16: such texts need no iconv.
    bool asciiTransparent = false;
};

// The converters of a resolved code page, or nullptr when iconv does not know it.
Converters* ConvertersFor(UINT codePage);

// One stretch of iconv work: how far it got and why it stopped.
struct IconvStep {
    enum class Stop { Done, OutputFull, Unconvertible };
    std::size_t consumed;
    std::size_t produced;
    Stop stop;
};

IconvStep RunIconv(iconv_t descriptor, std::span<const char> input, std::span<char> output);

// Forgets any half-read sequence, after a stop at an unconvertible one.
void ResetIconv(iconv_t descriptor);

}  // namespace win32::nls
