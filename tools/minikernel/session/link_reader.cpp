/*
 * Compiles the reader once for plain ExpressionSink, and tells abandonment from other link errors.
 */
#include "session/link_reader.h"

namespace minikernel {

bool PacketWasAbandoned(MLINK link) {
    return MLError(link) == MLEABANDONED;
}

template LinkReadOutcome ReadLinkExpression<ExpressionSink>(MLINK, ExpressionSink&, PartWatcher*);

}  // namespace minikernel
