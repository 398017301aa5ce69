// Prints GetACP() twice, with the locale environment changed in between:
// the code page must be the one taken at first use.
#include <cstdio>
#include <cstdlib>

#include "winnls.h"

int main() {
    const UINT first = GetACP();
    setenv("LC_ALL", "ja_JP.SJIS", 1);
    std::printf("%u %u\n", first, GetACP());
    return 0;
}
