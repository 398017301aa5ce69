// Reads an expression off a link token by token, handing each token on as it
// arrives, so that an answer costs no memory of its own.
#pragma once

#include <string>

#include "language/expression_sink.h"
#include "mathlink_extensions.h"

namespace minikernel {

enum class LinkReadOutcome {
    Complete,
    // The program dropped the packet it was writing; what came is void.
    Abandoned,
    Failed,
};

// Told how many parts the outermost function announces and when each has ended.
class PartWatcher {
  public:
    virtual ~PartWatcher() = default;
    virtual void Start(std::size_t parts) = 0;
    virtual void PartEnded() = 0;
    virtual void Finish() = 0;
};

LinkReadOutcome ReadLinkExpression(MLINK link, ExpressionSink& sink, PartWatcher* watcher = nullptr);

// Whether the link's error is that of a packet the peer abandoned.
bool PacketWasAbandoned(MLINK link);

}  // namespace minikernel
