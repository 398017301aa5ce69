// The answer loop and the refusal of a front end's role.
#pragma once

#include "mathlink.h"

// Serves call packets until another packet, a link error or a quit request.
// The type of the first packet that is not a call (left unread), 7 when a
// call was answered before an error or quit ended the loop, else 0.
int AnswerCalls(MLINK link);

// Answers a resume packet: has the kernel take back the link the packet names
// as its parent and issue $ParentLink::notfe, then drops packets up to and
// including the suspend packet. 1 when the link is sound afterwards.
int RefuseFrontEndRole(MLINK link);
