// Expressions of the kernel's language, as far as the minikernel evaluates them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace minikernel {

enum class ExpressionKind { Integer, Real, String, Symbol, Normal };

class Expression {
  public:
    static Expression Integer(int64_t value);
    static Expression Real(double value);
    static Expression String(std::string text);
    static Expression Symbol(std::string name);
    static Expression Normal(Expression head, std::vector<Expression> arguments);
    // head[arguments...] with a symbol head.
    static Expression Function(std::string_view head, std::vector<Expression> arguments);

    Expression() : text_("Null") {}

    ExpressionKind Kind() const { return kind_; }
    bool IsAtom() const { return kind_ != ExpressionKind::Normal; }
    int64_t IntegerValue() const { return integer_; }
    double RealValue() const { return real_; }
    // The characters of a string, or the name of a symbol.
    const std::string& Text() const { return text_; }

    const Expression& Head() const { return parts_.front(); }
    std::size_t ArgumentCount() const { return parts_.empty() ? 0 : parts_.size() - 1; }
    const Expression& Argument(std::size_t index) const { return parts_[index + 1]; }
    std::vector<Expression>& Parts() { return parts_; }
    const std::vector<Expression>& Parts() const { return parts_; }

    bool IsSymbol(std::string_view name) const;
    // A normal expression whose head is the symbol named head.
    bool HasHead(std::string_view head) const;
    bool HasHead(std::string_view head, std::size_t argumentCount) const;

    bool operator==(const Expression& other) const;

  private:
    explicit Expression(ExpressionKind kind) : kind_(kind) {}

    ExpressionKind kind_ = ExpressionKind::Symbol;
    int64_t integer_ = 0;
    double real_ = 0;
    std::string text_;
    // Head first, then the arguments.
    std::vector<Expression> parts_;
};

}  // namespace minikernel
