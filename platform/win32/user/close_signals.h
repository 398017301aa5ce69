// Closing windows from outside: SIGTERM, SIGINT and SIGHUP ask every top-level window to
// close, as a user closing them would. The handler only notes the request; PeekMessageA
// turns it into WM_CLOSE messages on the main loop.
#pragma once

namespace win32::user {

// While a top-level window exists the signals close it; before the first and after the
// last they do what they did before. A signal the process ignores stays ignored.
void WatchCloseSignals();
void StopWatchingCloseSignals();

// True once for each batch of close signals received since the last call.
bool TakeCloseRequest();

}  // namespace win32::user
