// The link's whole lifetime: open, install, serve, close.
#ifndef VELDRIN_RUN_LINK_H
#define VELDRIN_RUN_LINK_H

// The argument words from begin to end describe the link. Returns the process
// exit code: 1 when no quit was requested, 0 when one was.
int RunLink(char** argumentsBegin, char** argumentsEnd);

#endif
