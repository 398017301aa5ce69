#include "link_reader.h"

#include <vector>

namespace minikernel {
namespace {

// Deeper than any answer or request; a peer cannot make us recurse or grow without end.
constexpr std::size_t deepestNesting = 100000;

}  // namespace

LinkReadOutcome ReadLinkExpression(MLINK link, ExpressionSink& sink, ProgressBar* progress)
{
    // Per open function: how many of its parts (head, then arguments) are still to come.
    std::vector<std::size_t> partsToCome;
    bool counting = false;
    for (;;) {
        const int type = MLGetNext(link);
        switch (type) {
        case MLTKFUNC: {
            const char* head = nullptr;
            int count = 0;
            if (!MLGetFunction(link, &head, &count) || count < 0 || partsToCome.size() >= deepestNesting) {
                return PacketWasAbandoned(link) ? LinkReadOutcome::Abandoned : LinkReadOutcome::Failed;
            }
            sink.Function(static_cast<std::size_t>(count));
            sink.Symbol(head);
            MLDisownSymbol(link, head);
            if (partsToCome.empty() && progress != nullptr) {
                progress->Start(static_cast<std::size_t>(count));
                counting = true;
            }
            if (count > 0) {
                partsToCome.push_back(static_cast<std::size_t>(count));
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
        default:
            return PacketWasAbandoned(link) ? LinkReadOutcome::Abandoned : LinkReadOutcome::Failed;
        }
        // An expression has ended: close the functions it completes.
        while (!partsToCome.empty()) {
            if (partsToCome.size() == 1 && counting) {
                progress->Advance();
            }
            if (--partsToCome.back() > 0) {
                break;
            }
            partsToCome.pop_back();
        }
        if (partsToCome.empty()) {
            if (counting) {
                progress->Finish();
            }
            return LinkReadOutcome::Complete;
        }
    }
}

}  // namespace minikernel
