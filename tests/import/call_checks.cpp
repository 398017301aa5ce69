// The fixture build's definition table: each call of the one function is checked to
// leave nothing behind, and, on demand, a list head of it fails while the link stays
// sound, or one of its string allocations fails.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "allocation_calls.h"
#include "com_standin.h"
#include "definition_table.h"
#include "import_data_set.h"
#include "link_calls.h"

namespace {

int listHeadsThisCall = 0;

// VELDRIN_FIXTURE_FAIL_LIST_HEAD=N: the Nth list head of every call fails.
int FailingListHead() {
    const char* setting = std::getenv("VELDRIN_FIXTURE_FAIL_LIST_HEAD");
    return setting != nullptr ? std::atoi(setting) : 0;
}

int PutFunctionFailingAListHead(MLINK link, const char* head, int count) {
    if (std::strcmp(head, "List") == 0 && count > 0 && ++listHeadsThisCall == FailingListHead()) {
        return 0;
    }
    return ml::testing::LibraryCalls().MLPutFunction(link, head, count);
}

int stringsThisCall = 0;

// VELDRIN_FIXTURE_FAIL_STRING=N: the Nth string allocation of every call fails, the
// others do not.
int FailingString() {
    const char* setting = std::getenv("VELDRIN_FIXTURE_FAIL_STRING");
    return setting != nullptr ? std::atoi(setting) : 0;
}

bool StringFails() {
    return ++stringsThisCall == FailingString();
}

BSTR AllocStringLenFailingOne(const OLECHAR* text, UINT length) {
    return StringFails() ? nullptr : com::testing::StandInAllocationCalls().SysAllocStringLen(text, length);
}

BSTR AllocStringByteLenFailingOne(LPCSTR bytes, UINT length) {
    return StringFails() ? nullptr : com::testing::StandInAllocationCalls().SysAllocStringByteLen(bytes, length);
}

int CheckedCallImportDataSet(MLINK link) {
    listHeadsThisCall = 0;
    stringsThisCall = 0;
    ml::testing::OverridableCalls().MLPutFunction = PutFunctionFailingAListHead;
    com::testing::OverridableAllocationCalls() = {AllocStringLenFailingOne, AllocStringByteLenFailingOne};
    const int result = CallImportDataSet(link);
    com::testing::OverridableAllocationCalls() = com::testing::StandInAllocationCalls();
    ml::testing::OverridableCalls().MLPutFunction = ml::testing::LibraryCalls().MLPutFunction;
    const long objects = com::LiveObjectCount();
    const long strings = com::LiveStringCount();
    if (objects != 0 || strings != 0) {
        std::fprintf(stderr, "veldrin-fixtures: %ld objects and %ld strings outlived the call\n", objects, strings);
    }
    return result;
}

}  // namespace

// The program's own entry, but with the checks around its handler.
const DefinitionEntry DefinitionTable[] = {
    {1, 0, CheckedCallImportDataSet, "veldrin"},
};

const uint32_t DefinitionCount = sizeof DefinitionTable / sizeof DefinitionTable[0];
