#include "ansi_encoding.h"

#include "winnls.h"

namespace sas::provider {

std::string AnsiIconvName() {
    const UINT codePage = GetACP();
    if (codePage == CP_UTF8) return "UTF-8";
    if (codePage == 20127) return "US-ASCII";
    if (codePage >= 28591 && codePage <= 28599) return "ISO-8859-" + std::to_string(codePage - 28590);
    if (codePage == 28605) return "ISO-8859-15";
    return "CP" + std::to_string(codePage);
}

}  // namespace sas::provider
