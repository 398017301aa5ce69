// Reads an expression off a link token by token, handing each token on as it
// arrives, so that an answer costs no memory of its own.
#pragma once

#include <string>

#include "language/expression_sink.h"
#include "mathlink_extensions.h"
#include "session/progress_bar.h"

namespace minikernel {

enum class LinkReadOutcome {
    Complete,
    // The program dropped the packet it was writing; what came is void.
    Abandoned,
    Failed,
};

// progress, when given, counts the elements of the expression as they end.
LinkReadOutcome ReadLinkExpression(MLINK link, ExpressionSink& sink, ProgressBar* progress = nullptr);

// Whether the link's error is that of a packet the peer abandoned.
bool PacketWasAbandoned(MLINK link);

}  // namespace minikernel
