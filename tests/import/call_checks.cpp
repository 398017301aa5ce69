// Checks wrapped around the program's own calls in the fixture build (linked
// with --wrap): that nothing of a call outlives it, and a list head that fails
// on demand while the link stays sound.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "com_standin.h"
#include "mathlink.h"

namespace {

int listHeadsThisCall = 0;

// VELDRIN_FIXTURE_FAIL_LIST_HEAD=N: the Nth list head of every call fails.
int FailingListHead() {
    const char* setting = std::getenv("VELDRIN_FIXTURE_FAIL_LIST_HEAD");
    return setting != nullptr ? std::atoi(setting) : 0;
}

}  // namespace

// The handler is a C++ function: it is wrapped under its mangled name,
// _Z17CallImportDataSetP5MLink.
extern "C" {

int __real__Z17CallImportDataSetP5MLink(MLINK link);
int __real_MLPutFunction(MLINK link, const char* head, int count);

int __wrap__Z17CallImportDataSetP5MLink(MLINK link) {
    listHeadsThisCall = 0;
    const int result = __real__Z17CallImportDataSetP5MLink(link);
    const long objects = com::LiveObjectCount();
    const long strings = com::LiveStringCount();
    if (objects != 0 || strings != 0) {
        std::fprintf(stderr, "veldrin-fixtures: %ld objects and %ld strings outlived the call\n", objects, strings);
    }
    return result;
}

int __wrap_MLPutFunction(MLINK link, const char* head, int count) {
    if (std::strcmp(head, "List") == 0 && count > 0 && ++listHeadsThisCall == FailingListHead()) {
        return 0;
    }
    return __real_MLPutFunction(link, head, count);
}
}
