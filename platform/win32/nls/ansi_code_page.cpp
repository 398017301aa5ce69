// The process's ANSI code page: the user's locale setting, read once, never set by us.
#include <atomic>
#include <cstdlib>
#include <string_view>

#include "code_pages.h"
#include "win32_test_hooks.h"
#include "winnls.h"

namespace {

// POSIX order: the first of these that is set and not empty names the character set.
std::string_view LocaleFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

std::atomic<UINT>& AnsiCodePage() {
    static std::atomic<UINT> codePage{win32::nls::AnsiCodePageOfLocale(LocaleFromEnvironment())};
    return codePage;
}

}  // namespace

extern "C" UINT GetACP(void) {
    return AnsiCodePage().load(std::memory_order_relaxed);
}

void win32::testing::UseAnsiCodePage(UINT codePage) {
    AnsiCodePage().store(codePage, std::memory_order_relaxed);
}
