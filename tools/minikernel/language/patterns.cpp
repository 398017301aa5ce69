/*
 * Matches an expression against a pattern by walking both trees together, and puts bound values
 * into another expression. Match fills a map from pattern names to the parts they met, and
 * Substitute reads such a map while it rebuilds its expression. Names can stay in the map even
 * when a match fails, so each attempt needs a map of its own.
 */
#include "language/patterns.h"

namespace minikernel {
namespace {

std::string_view HeadName(const Expression& expression) {
    switch (expression.Kind()) {
        case ExpressionKind::Integer: return "Integer";
        case ExpressionKind::Real: return "Real";
        case ExpressionKind::String: return "String";
        case ExpressionKind::Symbol: return "Symbol";
        case ExpressionKind::Normal:
            // A head that is not a symbol, as in f[1][2], gives an empty name.
            return expression.Head().Kind() == ExpressionKind::Symbol ? expression.Head().Text() : std::string_view();
    }
    return {};
}

bool MatchBlank(const Expression& blank, const Expression& expression) {
    if (blank.ArgumentCount() == 0) {
        return true;
    }
    const Expression& head = blank.Argument(0);
    return head.Kind() == ExpressionKind::Symbol && HeadName(expression) == head.Text();
}

}  // namespace

bool Match(const Expression& pattern, const Expression& expression, std::map<std::string, Expression>& bindings) {
    if (pattern.HasHead("Blank") && pattern.ArgumentCount() <= 1) {
        return MatchBlank(pattern, expression);
    }
    if (pattern.HasHead("Pattern", 2) && pattern.Argument(0).Kind() == ExpressionKind::Symbol) {
        if (!Match(pattern.Argument(1), expression, bindings)) {
            return false;
        }
        // emplace keeps an earlier value, so a repeated name must meet equal parts: f[x_, x_]
        // matches f[1, 1] but not f[1, 2].
        const auto [bound, added] = bindings.emplace(std::string(pattern.Argument(0).Text()), expression);
        return added || bound->second == expression;
    }
    if (pattern.IsAtom() || expression.IsAtom()) {
        return pattern == expression;
    }
    if (pattern.Parts().size() != expression.Parts().size()) {
        return false;
    }
    // Starts at part 0, so a head may be a pattern too.
    for (std::size_t i = 0; i < pattern.Parts().size(); ++i) {
        if (!Match(pattern.Parts()[i], expression.Parts()[i], bindings)) {
            return false;
        }
    }
    return true;
}

Expression Substitute(const Expression& expression, const std::map<std::string, Expression>& bindings) {
    if (expression.Kind() == ExpressionKind::Symbol) {
        const auto value = bindings.find(std::string(expression.Text()));
        // The value goes in as it is and is not searched again: with x bound to y and y to 1, f[x]
        // becomes f[y].
        return value != bindings.end() ? value->second : expression;
    }
    if (expression.IsAtom()) {
        return expression;
    }
    PartsBuilder result(expression.Parts().size());
    for (const Expression& part : expression.Parts()) {
        result.Add(Substitute(part, bindings));
    }
    return result.Finish();
}

}  // namespace minikernel
