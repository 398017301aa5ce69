#include "convert_whole.h"
#include "growing_output.h"
#include "win32_host_iconv.h"

namespace win32 {

IconvDescriptor::IconvDescriptor(const char* to, const char* from) : handle_(iconv_open(to, from)) {}

IconvDescriptor::~IconvDescriptor() {
    if (IsOpen()) iconv_close(handle_);
}

void ConvertWholeText(const IconvDescriptor& descriptor, std::span<const char> input, std::string& out,
                      std::string_view replacement, std::size_t skip) {
    nls::GrowingOutput output(out, input.size() * 2 + 16);
    nls::ConvertWhole(descriptor.Get(), input, output, [&](std::size_t, std::size_t& skipped) -> DWORD {
        output.Put(replacement);
        skipped = skip;
        return ERROR_SUCCESS;
    });
}

}  // namespace win32
