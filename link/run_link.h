// The link's whole lifetime: open, install, serve, close.
#pragma once

// The argument words from begin to end describe the link. Returns the process
// exit code: 1 when no quit was requested, 0 when one was.
int RunLink(char** argumentsBegin, char** argumentsEnd);
