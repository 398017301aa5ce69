// The answer loop.
#pragma once

#include "mathlink.h"

// Serves call packets until another packet, a link error or a quit request.
// The type of the first packet that is not a call (left unread), 7 when a
// call was answered before an error or quit ended the loop, else 0.
int AnswerCalls(MLINK link);
