// The answer to a resume request: this link is no front end.
#pragma once

#include "mathlink.h"

// Answers a resume packet: has the kernel take back the link the packet names
// as its parent and issue $ParentLink::notfe, then drops packets up to and
// including the suspend packet. 1 when the link is sound afterwards.
int RefuseFrontEndRole(MLINK link);
