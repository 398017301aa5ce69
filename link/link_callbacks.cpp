#include "link_callbacks.h"

#include "link_state.h"
#include "winuser.h"

int PumpOneMessage(MLINK, MLYieldParameters) {
    MSG message;
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return quitRequested;
}

void HandleLinkMessage(MLINK, int code, int) {
    switch (code) {
        case MLTerminateMessage:
            quitRequested = 1;
            abortPending = 1;
            break;
        case MLInterruptMessage:
        case MLAbortMessage: abortPending = 1; break;
        default: break;
    }
}
