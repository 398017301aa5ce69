#include "language/expression.h"

namespace minikernel {

Expression Expression::Integer(int64_t value) {
    Expression e(ExpressionKind::Integer);
    e.integer_ = value;
    return e;
}

Expression Expression::Real(double value) {
    Expression e(ExpressionKind::Real);
    e.real_ = value;
    return e;
}

Expression Expression::String(std::string text) {
    Expression e(ExpressionKind::String);
    e.text_ = std::move(text);
    return e;
}

Expression Expression::Symbol(std::string name) {
    Expression e(ExpressionKind::Symbol);
    e.text_ = std::move(name);
    return e;
}

Expression Expression::Normal(Expression head, std::vector<Expression> arguments) {
    Expression e(ExpressionKind::Normal);
    e.parts_.reserve(arguments.size() + 1);
    e.parts_.push_back(std::move(head));
    for (Expression& argument : arguments) {
        e.parts_.push_back(std::move(argument));
    }
    return e;
}

Expression Expression::Function(std::string_view head, std::vector<Expression> arguments) {
    return Normal(Symbol(std::string(head)), std::move(arguments));
}

bool Expression::IsSymbol(std::string_view name) const {
    return kind_ == ExpressionKind::Symbol && text_ == name;
}

bool Expression::HasHead(std::string_view head) const {
    return kind_ == ExpressionKind::Normal && Head().IsSymbol(head);
}

bool Expression::HasHead(std::string_view head, std::size_t argumentCount) const {
    return HasHead(head) && ArgumentCount() == argumentCount;
}

bool Expression::operator==(const Expression& other) const {
    if (kind_ != other.kind_) {
        return false;
    }
    switch (kind_) {
        case ExpressionKind::Integer: return integer_ == other.integer_;
        case ExpressionKind::Real: return real_ == other.real_;
        case ExpressionKind::String:
        case ExpressionKind::Symbol: return text_ == other.text_;
        case ExpressionKind::Normal: return parts_ == other.parts_;
    }
    return false;
}

}  // namespace minikernel
