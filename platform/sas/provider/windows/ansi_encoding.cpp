#include "ansi_encoding.h"

#include <windows.h>

namespace sas::provider {

// The reader converts through the system's code pages here, and takes one by
// number; iconv's names are the stand-in platform's affair.
std::string AnsiIconvName() {
    const UINT codePage = GetACP();
    return codePage == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(codePage);
}

}  // namespace sas::provider
