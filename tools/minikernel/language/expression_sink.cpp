/*
 * Turns an expression into a stream of tokens and such a stream back into an expression. Emitting
 * walks the tree head first and announces each function's argument count before its parts;
 * building keeps a stack of the functions still waiting for parts, and a finished value closes as
 * many of them as it completes. Tokens must arrive in that order, and the result is taken once the
 * outermost expression is complete.
 */
#include "language/expression_sink.h"

#include <utility>

namespace minikernel {

void EmitExpression(const Expression& expression, ExpressionSink& sink) {
    switch (expression.Kind()) {
        case ExpressionKind::Integer:
            if (expression.IsBigInteger()) {
                sink.BigIntegerDigits(expression.BigIntegerValue().ToDigits());
            } else {
                sink.Integer(expression.IntegerValue());
            }
            return;
        case ExpressionKind::Real: sink.Real(expression.RealValue()); return;
        case ExpressionKind::String: sink.String(expression.Text()); return;
        case ExpressionKind::Symbol: sink.Symbol(expression.Text()); return;
        case ExpressionKind::Normal:
            sink.Function(expression.ArgumentCount());
            for (const Expression& part : expression.Parts()) {
                EmitExpression(part, sink);
            }
            return;
    }
}

void ExpressionBuilder::Function(std::size_t count) {
    complete_ = false;
    // The count is the sender's claim: the parts grow as they arrive, not by it.
    stack_.push_back({count + 1, PartsBuilder(count + 1)});
}

void ExpressionBuilder::Symbol(std::string_view name) {
    for (const Expression& recent : recentSymbols_) {
        if (recent.Text() == name) {
            Add(recent);
            return;
        }
    }
    Expression symbol = Expression::Symbol(name);
    // The oldest entry goes first, however often it was used.
    if (recentSymbols_.size() == 4) {
        recentSymbols_.erase(recentSymbols_.begin());
    }
    recentSymbols_.push_back(symbol);
    Add(std::move(symbol));
}
void ExpressionBuilder::String(std::string_view text) {
    Add(Expression::String(text));
}
void ExpressionBuilder::Integer(int64_t value) {
    Add(Expression::Integer(value));
}
void ExpressionBuilder::Real(double value) {
    Add(Expression::Real(value));
}
void ExpressionBuilder::BigIntegerDigits(std::string_view digits) {
    // Digits that do not parse become a symbol of the whole text, sign included.
    const bool negative = digits.starts_with('-');
    const auto magnitude = BigInteger::FromDigits(digits.substr(negative ? 1 : 0));
    Add(magnitude ? Expression::Integer(negative ? -*magnitude : *magnitude) : Expression::Symbol(digits));
}

// For f[g[1]], the token 1 completes g[1], which the loop then hands to f, completing that as
// well; with the stack empty the value is the result.
void ExpressionBuilder::Add(Expression expression) {
    while (!stack_.empty()) {
        Pending& top = stack_.back();
        top.parts.Add(std::move(expression));
        if (--top.partsToCome > 0) {
            return;
        }
        // Finish comes before pop_back, which destroys the builder that top refers to.
        expression = top.parts.Finish();
        stack_.pop_back();
    }
    result_ = std::move(expression);
    complete_ = true;
}

Expression ExpressionBuilder::Take() {
    complete_ = false;
    stack_.clear();
    return std::exchange(result_, Expression());
}

}  // namespace minikernel
