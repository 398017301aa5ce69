/*
 * Checks a whole expression before any of it is written, then puts it on the link depth first. The
 * check and the write are separate recursive walks, and the write relies on what the check has
 * ruled out.
 */
#include "session/link_writer.h"

#include <limits>

namespace minikernel {
namespace {

// Call only after UnsendablePart has found nothing: the narrowing to int and the head's text as
// function name depend on it. The first failed put ends the walk.
bool Put(MLINK link, const Expression& expression) {
    switch (expression.Kind()) {
        case ExpressionKind::Integer: return MLPutInteger(link, static_cast<int>(expression.IntegerValue())) != 0;
        case ExpressionKind::Real: return MLPutDouble(link, expression.RealValue()) != 0;
        case ExpressionKind::String: return MLPutString(link, std::string(expression.Text()).c_str()) != 0;
        case ExpressionKind::Symbol: return MLPutSymbol(link, std::string(expression.Text()).c_str()) != 0;
        case ExpressionKind::Normal:
            // The count goes out before the arguments, so exactly that many must follow: f[1,
            // g[2]] puts f with 2, 1, g with 1, then 2.
            if (!MLPutFunction(link, std::string(expression.Head().Text()).c_str(),
                               static_cast<int>(expression.ArgumentCount()))) {
                return false;
            }
            for (std::size_t i = 0; i < expression.ArgumentCount(); ++i) {
                if (!Put(link, expression.Argument(i))) {
                    return false;
                }
            }
            return true;
    }
    return false;
}

}  // namespace

std::string UnsendablePart(const Expression& expression) {
    switch (expression.Kind()) {
        case ExpressionKind::Integer:
            // IntegerValue is read only once the integer is known not to be big. 2147483647
            // passes, 2147483648 is refused.
            if (expression.IsBigInteger() || expression.IntegerValue() < std::numeric_limits<int>::min() ||
                expression.IntegerValue() > std::numeric_limits<int>::max()) {
                return "the integer " + expression.BigIntegerValue().ToDigits() + " does not fit in 32 bits";
            }
            return {};
        case ExpressionKind::Normal:
            if (expression.Head().Kind() != ExpressionKind::Symbol) {
                return "a head that is not a symbol cannot be sent";
            }
            for (std::size_t i = 0; i < expression.ArgumentCount(); ++i) {
                std::string problem = UnsendablePart(expression.Argument(i));
                if (!problem.empty()) {
                    return problem;
                }
            }
            return {};
        default: return {};
    }
}

std::string PutExpression(MLINK link, const Expression& expression) {
    std::string problem = UnsendablePart(expression);
    // Put is skipped when a problem was found, so a refused expression leaves nothing half written
    // on the link.
    if (problem.empty() && !Put(link, expression)) {
        problem = "the link failed while it was written (error " + std::to_string(MLError(link)) + ")";
    }
    return problem;
}

}  // namespace minikernel
