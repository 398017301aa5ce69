#include "link_state.h"

int abortPending = 0;
int quitRequested = 0;
MLINK callLink = nullptr;
HWND statusWindow = nullptr;
HINSTANCE programInstance = nullptr;
