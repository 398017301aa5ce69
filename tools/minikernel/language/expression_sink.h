// An expression as a stream of tokens, in the order the link carries them:
// a function gives its argument count, then its head, then its arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "language/expression.h"

namespace minikernel {

class ExpressionSink {
  public:
    virtual ~ExpressionSink() = default;
    virtual void Function(std::size_t argumentCount) = 0;
    virtual void Symbol(std::string_view name) = 0;
    virtual void String(std::string_view text) = 0;
    virtual void Integer(int64_t value) = 0;
    virtual void Real(double value) = 0;
    // An integer beyond 64 bits, as its decimal digits, which is how every
    // form writes a whole number: as a symbol of that name unless told apart.
    virtual void BigIntegerDigits(std::string_view digits) { Symbol(digits); }
};

// Sends expression to sink token by token.
void EmitExpression(const Expression& expression, ExpressionSink& sink);

// Builds the expression that the tokens describe.
class ExpressionBuilder final : public ExpressionSink {
  public:
    void Function(std::size_t count) override;
    void Symbol(std::string_view name) override;
    void String(std::string_view text) override;
    void Integer(int64_t value) override;
    void Real(double value) override;
    void BigIntegerDigits(std::string_view digits) override;

    bool Complete() const { return complete_; }
    // The expression; the builder is empty again afterwards.
    Expression Take();

  private:
    struct Pending {
        std::size_t partsToCome;  // head and arguments
        PartsBuilder parts;
    };
    void Add(Expression expression);

    std::vector<Pending> stack_;
    // The symbols that came last, for the heads and Missing of every row are
    // found here without a look-up in the symbol table.
    std::vector<Expression> recentSymbols_;
    Expression result_;
    bool complete_ = false;
};

}  // namespace minikernel
