// The program's side of the install exchange.
#pragma once

#include "mathlink.h"

// Connects and sends the definition, the ten evaluation texts and End.
// Nonzero when the exchange went out.
int InstallDefinitions(MLINK link);

// Sends text number index of EvaluationStrings as one string, piece by piece.
// 1 when it was sent and the link is sound; 0, with nothing sent, for an
// index past the list.
int SendEvaluationString(MLINK link, int index);
