// An installable program with scripted answers, for the minikernel's own
// end-to-end tests: Table[n] answers a table of n rows, Abandon[n] begins
// that table, abandons it and reports a failure as Veldrin does, Request[n]
// asks the kernel to evaluate f[f[...]] nested n deep.
#include <algorithm>
#include <string>

#include "mathlink_extensions.h"

namespace {

void PutTableStart(MLINK link, int rows) {
    MLPutFunction(link, "List", rows + 1);
    MLPutFunction(link, "List", 3);
    MLPutString(link, "name");
    MLPutString(link, "half");
    MLPutString(link, "note");
}

void PutRow(MLINK link, int row) {
    MLPutFunction(link, "List", 3);
    MLPutString(link, ("row " + std::to_string(row)).c_str());
    MLPutDouble(link, row * 0.5);
    if (row % 2 == 0) {
        MLPutFunction(link, "Missing", 0);
    } else {
        MLPutString(link, "say \"odd\", then go on");
    }
}

void AnswerTable(MLINK link, int rows) {
    PutTableStart(link, rows);
    for (int row = 1; row <= rows; ++row) {
        PutRow(link, row);
    }
    MLEndPacket(link);
}

void AnswerAbandoned(MLINK link, int rows) {
    PutTableStart(link, rows);
    // However many rows it claims, it gives up after 100000 at most.
    for (int row = 1; row <= std::min(rows / 2, 100000); ++row) {
        PutRow(link, row);
    }
    MLFlush(link);
    MLAbandonPacket(link);
    MLPutFunction(link, "EvaluatePacket", 1);
    MLPutFunction(link, "ToExpression", 1);
    MLPutString(link, "Message[Veldrin::unableToOpenSASDS]\"table \\\"t\\\" is gone\"");
    MLEndPacket(link);
    MLFlush(link);
    MLNextPacket(link);
    MLNewPacket(link);
    MLPutSymbol(link, "$Failed");
    MLEndPacket(link);
}

void AnswerAfterDeepRequest(MLINK link, int depth) {
    MLPutFunction(link, "EvaluatePacket", 1);
    for (int level = 0; level < depth; ++level) {
        MLPutFunction(link, "f", 1);
    }
    MLPutInteger(link, 0);
    MLEndPacket(link);
    MLFlush(link);
    MLNextPacket(link);
    MLNewPacket(link);
    MLPutSymbol(link, "Null");
    MLEndPacket(link);
}

}  // namespace

int main(int argc, char** argv) {
    MLENV environment = MLInitialize(nullptr);
    int error = 0;
    MLINK link = MLOpenArgcArgv(environment, argc - 1, argv + 1, &error);
    if (link == nullptr || !MLConnect(link)) {
        return 3;
    }
    MLPutFunction(link, "DefineExternal", 3);
    MLPutString(link, "Table[n_Integer]");
    MLPutString(link, "{ n }");
    MLPutInteger(link, 0);
    MLPutFunction(link, "DefineExternal", 3);
    MLPutString(link, "Abandon[n_Integer]");
    MLPutString(link, "{ n }");
    MLPutInteger(link, 1);
    MLPutFunction(link, "DefineExternal", 3);
    MLPutString(link, "Request[n_Integer]");
    MLPutString(link, "{ n }");
    MLPutInteger(link, 2);
    MLPutString(link, "Veldrin::unableToOpenSASDS = \"Unable to open SAS data set.\"");
    MLPutSymbol(link, "End");
    MLFlush(link);

    while (MLNextPacket(link) == CALLPKT) {
        int index = 0;
        long count = 0;
        int rows = 0;
        MLGetInteger(link, &index);
        MLCheckFunction(link, "List", &count);
        MLGetInteger(link, &rows);
        MLNewPacket(link);
        if (index == 0) {
            AnswerTable(link, rows);
        } else if (index == 1) {
            AnswerAbandoned(link, rows);
        } else {
            AnswerAfterDeepRequest(link, rows);
        }
        MLFlush(link);
    }
    MLClose(link);
    MLDeinitialize(environment);
    return 0;
}
