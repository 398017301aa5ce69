#include "session/link_reader.h"

#include <vector>

namespace minikernel {
namespace {

// Far deeper than any answer or request, and shallow enough that evaluating,
// printing and freeing what was read, all of which recurse, stay on the stack.
constexpr std::size_t deepestNesting = 1024;

}  // namespace

bool PacketWasAbandoned(MLINK link) {
    return MLError(link) == MLEABANDONED;
}

LinkReadOutcome ReadLinkExpression(MLINK link, ExpressionSink& sink, PartWatcher* watcher) {
    // Per open function: how many of its parts (head, then arguments) are still to come.
    // The innermost one's count is kept apart, as every token counts it down.
    std::vector<std::size_t> enclosing;
    std::size_t toCome = 0;
    std::size_t depth = 0;
    bool counting = false;
    for (;;) {
        const int type = MLGetType(link);
        switch (type) {
            case MLTKFUNC: {
                const char* head = nullptr;
                int count = 0;
                if (!MLGetFunction(link, &head, &count) || count < 0 || depth >= deepestNesting) {
                    return PacketWasAbandoned(link) ? LinkReadOutcome::Abandoned : LinkReadOutcome::Failed;
                }
                sink.Function(static_cast<std::size_t>(count));
                sink.Symbol(head);
                MLDisownSymbol(link, head);
                if (depth == 0 && watcher != nullptr) {
                    watcher->Start(static_cast<std::size_t>(count));
                    counting = true;
                }
                if (count > 0) {
                    if (depth > 0) {
                        enclosing.push_back(toCome);
                    }
                    toCome = static_cast<std::size_t>(count);
                    ++depth;
                    continue;
                }
                break;
            }
            case MLTKSTR: {
                const char* text = nullptr;
                if (!MLGetString(link, &text)) {
                    return PacketWasAbandoned(link) ? LinkReadOutcome::Abandoned : LinkReadOutcome::Failed;
                }
                sink.String(text);
                MLDisownString(link, text);
                break;
            }
            case MLTKSYM: {
                const char* name = nullptr;
                if (!MLGetSymbol(link, &name)) {
                    return PacketWasAbandoned(link) ? LinkReadOutcome::Abandoned : LinkReadOutcome::Failed;
                }
                sink.Symbol(name);
                MLDisownSymbol(link, name);
                break;
            }
            case MLTKINT: {
                int value = 0;
                if (!MLGetInteger(link, &value)) {
                    return PacketWasAbandoned(link) ? LinkReadOutcome::Abandoned : LinkReadOutcome::Failed;
                }
                sink.Integer(value);
                break;
            }
            case MLTKREAL: {
                double value = 0;
                if (!MLGetDouble(link, &value)) {
                    return PacketWasAbandoned(link) ? LinkReadOutcome::Abandoned : LinkReadOutcome::Failed;
                }
                sink.Real(value);
                break;
            }
            default: return PacketWasAbandoned(link) ? LinkReadOutcome::Abandoned : LinkReadOutcome::Failed;
        }
        // An expression has ended: close the functions it completes.
        for (;;) {
            if (depth == 0) {
                if (counting) {
                    watcher->Finish();
                }
                return LinkReadOutcome::Complete;
            }
            if (depth == 1 && counting) {
                watcher->PartEnded();
            }
            if (--toCome > 0) {
                break;
            }
            if (--depth > 0) {
                toCome = enclosing.back();
                enclosing.pop_back();
            }
        }
    }
}

}  // namespace minikernel
