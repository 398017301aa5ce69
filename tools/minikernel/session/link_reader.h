// Reads an expression off a link token by token, handing each token on as it
// arrives, so that an answer costs no memory of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// Whether the link's error is that of a packet the peer abandoned.
bool PacketWasAbandoned(MLINK link);

// Far deeper than any answer or request, and shallow enough that evaluating,
// printing and freeing what was read, all of which recurse, stay on the stack.
constexpr std::size_t deepestLinkNesting = 1024;

// Sink: an ExpressionSink, or any class with its five token functions. Called
// with a final class, the sink's functions are called directly, and inlined
// where they are seen: an answer's tokens reach the printer through one
// virtual call, not four (the notes, the drop, the Ctrl-C check, the format).
// For 200,000 rows of sasgen --bench data the kernel's own
// instructions fell by 74 M, from 654 M in CSV and from 176 M in --format
// none (callgrind).
template <typename Sink>
LinkReadOutcome ReadLinkExpression(MLINK link, Sink& sink, PartWatcher* watcher = nullptr) {
    // Per open function: how many of its parts (head, then arguments) are still to come.
    // The innermost one's count is kept apart, as every token counts it down; depth 0
    // counts as a function of the one part that is the whole expression, so that the
    // usual end of a token, a count that stays above 0, is the one test.
    std::vector<std::size_t> enclosing;
    std::size_t toCome = 1;
    std::size_t depth = 0;
    // The depth at which the watcher is told of each part that ends: 1 with a
    // watcher, none without.
    constexpr std::size_t noDepth = SIZE_MAX;
    std::size_t watchedDepth = noDepth;
    for (;;) {
        // Each token in one call, its text read in place: the sink has it before
        // the link reads on, and copies what it keeps.
        MLTokenView token;
        if (!MLGetTokenView(link, &token)) [[unlikely]] {
            return PacketWasAbandoned(link) ? LinkReadOutcome::Abandoned : LinkReadOutcome::Failed;
        }
        // The kinds of a table's fields first: a real, a string.
        if (token.type == MLTKREAL) {
            sink.Real(token.real);
        } else if (token.type == MLTKSTR) {
            sink.String({token.text, token.length});
        } else if (token.type == MLTKFUNC) {
            if (token.count < 0 || depth >= deepestLinkNesting) [[unlikely]] {
                return LinkReadOutcome::Failed;
            }
            sink.Function(static_cast<std::size_t>(token.count));
            sink.Symbol({token.text, token.length});
            if (depth == 0 && watcher != nullptr) {
                watcher->Start(static_cast<std::size_t>(token.count));
                watchedDepth = 1;
            }
            if (token.count > 0) {
                enclosing.push_back(toCome);
                toCome = static_cast<std::size_t>(token.count);
                ++depth;
                continue;
            }
        } else if (token.type == MLTKSYM) {
            sink.Symbol({token.text, token.length});
        } else if (token.type == MLTKINT) {
            sink.Integer(token.integer);
        } else {
            return LinkReadOutcome::Failed;
        }
        // An expression has ended: close the functions it completes. Most tokens
        // are a row's fields, which close nothing.
        for (;;) {
            if (depth == watchedDepth) {
                watcher->PartEnded();
            }
            if (--toCome > 0) {
                break;
            }
            if (depth == 0) {
                if (watchedDepth != noDepth) {
                    watcher->Finish();
                }
                return LinkReadOutcome::Complete;
            }
            --depth;
            toCome = enclosing.back();
            enclosing.pop_back();
        }
    }
}

extern template LinkReadOutcome ReadLinkExpression<ExpressionSink>(MLINK, ExpressionSink&, PartWatcher*);

}  // namespace minikernel
