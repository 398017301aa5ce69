#include "ansi_encoding.h"

#include "win32_host_text.h"
#include "winnls.h"

namespace sas::provider {

std::string AnsiIconvName() {
    const UINT codePage = GetACP();
    if (const char* name = win32::IconvNameOf(codePage)) return name;
    // No converter opens this name: the reader's error for such texts then names the code page.
    return "code page " + std::to_string(codePage);
}

}  // namespace sas::provider
