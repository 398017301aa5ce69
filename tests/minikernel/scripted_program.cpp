// An installable program with scripted answers, for the minikernel's own
// end-to-end tests: Table[n] answers a table of n rows, Abandon[n] begins
// that table, abandons it and reports a failure as Veldrin does, Trickle[n]
// answers the table slowly, Request[n] asks the kernel to evaluate f[f[...]]
// nested n deep, Hang[k] waits for messages: with k = 0 an abort makes it
// answer $Aborted, with 1 it ignores the abort and ends on a terminate, with 2
// it ignores every message, and with 3 it answers a table of 2 rows after the
// abort, as Veldrin finishes a call it was asked to abort; AbandonOnCue[n] is
// Abandon[n] that waits, before it gives up, for the file that
// VELDRIN_SCRIPTED_CUE names to appear.
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "mathlink_extensions.h"

namespace {

int lastMessage = 0;
int wakingMessage = 0;

void NoteMessage(MLINK, int message, int) {
    lastMessage = message;
}

int WakeOnMessage(MLINK, MLYieldParameters) {
    return wakingMessage != 0 && lastMessage == wakingMessage ? 1 : 0;
}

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

void AnswerSlowly(MLINK link, int rows) {
    PutTableStart(link, rows);
    for (int row = 1; row <= rows; ++row) {
        PutRow(link, row);
        if (row % 100 == 0) {
            MLFlush(link);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    MLEndPacket(link);
}

// Says that it waits, then waits for the message that wakes it.
void Hang(MLINK link, int ignored) {
    // Before the word goes out: a message may come with the answer to it.
    lastMessage = 0;
    MLPutFunction(link, "EvaluatePacket", 1);
    MLPutFunction(link, "ToExpression", 1);
    MLPutString(link, "Message[Veldrin::waiting]");
    MLEndPacket(link);
    MLFlush(link);
    MLNextPacket(link);
    MLNewPacket(link);
    wakingMessage = ignored == 0 || ignored == 3 ? MLAbortMessage : ignored == 1 ? MLTerminateMessage : 0;
    if (wakingMessage == 0) {
        for (;;) {
            pause();
        }
    }
    // Nothing comes: the wait ends when the yield function has seen the waking message.
    MLSetYieldFunction(link, WakeOnMessage);
    while (lastMessage != wakingMessage) {
        MLNextPacket(link);
        if (!MLClearError(link)) {
            _exit(4);
        }
    }
    MLSetYieldFunction(link, nullptr);
    if (wakingMessage == MLTerminateMessage) {
        MLClose(link);
        _exit(0);
    }
    MLClearError(link);
    if (ignored == 3) {
        AnswerTable(link, 2);
        return;
    }
    MLPutSymbol(link, "$Aborted");
    MLEndPacket(link);
}

// Half of the table it claims, 100000 rows at most.
void PutHalfTable(MLINK link, int rows) {
    PutTableStart(link, rows);
    for (int row = 1; row <= std::min(rows / 2, 100000); ++row) {
        PutRow(link, row);
    }
    MLFlush(link);
}

void AbandonAnswer(MLINK link) {
    VlnkAbandonPacket(link);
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

void AnswerAbandoned(MLINK link, int rows) {
    PutHalfTable(link, rows);
    AbandonAnswer(link);
}

void AnswerAbandonedOnCue(MLINK link, int rows) {
    PutHalfTable(link, rows);
    const char* cue = std::getenv("VELDRIN_SCRIPTED_CUE");
    while (cue != nullptr && access(cue, F_OK) != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    AbandonAnswer(link);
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
    MLSetMessageHandler(link, NoteMessage);
    MLPutFunction(link, "DefineExternal", 3);
    MLPutString(link, "Table[n_Integer]");
    MLPutString(link, "{ n }");
    MLPutInteger(link, 0);
    MLPutFunction(link, "DefineExternal", 3);
    MLPutString(link, "Abandon[n_Integer]");
    MLPutString(link, "{ n }");
    MLPutInteger(link, 1);
    int definition = 2;
    for (const char* name : {"Trickle", "Hang", "Request", "AbandonOnCue"}) {
        MLPutFunction(link, "DefineExternal", 3);
        MLPutString(link, (std::string(name) + "[n_Integer]").c_str());
        MLPutString(link, "{ n }");
        MLPutInteger(link, definition++);
    }
    MLPutString(link, "Veldrin::unableToOpenSASDS = \"Unable to open SAS data set.\"");
    MLPutString(link, "Veldrin::waiting = \"waiting for messages\"");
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
        switch (index) {
            case 0: AnswerTable(link, rows); break;
            case 1: AnswerAbandoned(link, rows); break;
            case 2: AnswerSlowly(link, rows); break;
            case 3: Hang(link, rows); break;
            case 4: AnswerAfterDeepRequest(link, rows); break;
            default: AnswerAbandonedOnCue(link, rows); break;
        }
        MLFlush(link);
    }
    MLClose(link);
    MLDeinitialize(environment);
    return 0;
}
