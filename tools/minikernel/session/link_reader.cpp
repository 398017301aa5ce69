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
        // Each token in one call, its text read in place: the sink has it before
        // the link reads on, and copies what it keeps.
        MLTokenView token;
        if (!MLGetTokenView(link, &token)) {
            return PacketWasAbandoned(link) ? LinkReadOutcome::Abandoned : LinkReadOutcome::Failed;
        }
        switch (token.type) {
            case MLTKFUNC: {
                if (token.count < 0 || depth >= deepestNesting) {
                    return LinkReadOutcome::Failed;
                }
                sink.Function(static_cast<std::size_t>(token.count));
                sink.Symbol({token.text, token.length});
                if (depth == 0 && watcher != nullptr) {
                    watcher->Start(static_cast<std::size_t>(token.count));
                    counting = true;
                }
                if (token.count > 0) {
                    if (depth > 0) {
                        enclosing.push_back(toCome);
                    }
                    toCome = static_cast<std::size_t>(token.count);
                    ++depth;
                    continue;
                }
                break;
            }
            case MLTKSTR: sink.String({token.text, token.length}); break;
            case MLTKSYM: sink.Symbol({token.text, token.length}); break;
            case MLTKINT: sink.Integer(token.integer); break;
            case MLTKREAL: sink.Real(token.real); break;
            default: return LinkReadOutcome::Failed;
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
