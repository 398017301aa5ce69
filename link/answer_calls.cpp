#include "answer_calls.h"

#include "dispatch_call_packet.h"
#include "link_state.h"

int AnswerCalls(MLINK link) {
    int result = 0;
    while (!quitRequested && MLError(link) == MLEOK) {
        result = MLNextPacket(link);
        if (result != CALLPKT) {
            break;
        }
        abortPending = 0;
        if (!DispatchCallPacket(link)) {
            result = 0;
        }
    }
    abortPending = 0;
    return result;
}
