// Process-wide state of the link shell. Plain values, no locks: everything runs
// on the main thread, and the callbacks run inside the link call that waits.
#pragma once

#include "mathlink.h"
#include "windef.h"

// 0 clear, 1 set. Set by a terminate, interrupt or abort message or a close of
// the status window; cleared by AnswerCalls around each call.
extern int abortPending;
// 0 clear, 1 set. Set by a terminate message or a close of the status window;
// never cleared.
extern int quitRequested;
// The link of the call being served; written by DispatchCallPacket only.
extern MLINK callLink;

// Recorded by the process entry; either may stay absent.
extern HWND statusWindow;
extern HINSTANCE programInstance;
