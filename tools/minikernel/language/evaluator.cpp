#include "language/evaluator.h"

#include <charconv>

#include "language/patterns.h"
#include "language/reader.h"
#include "printers/input_form.h"

namespace minikernel {
namespace {

std::string MessageKey(std::string_view symbol, std::string_view tag) {
    return std::string(symbol) + "::" + std::string(tag);
}

// MessageName[symbol, "tag"], unevaluated.
bool IsMessageName(const Expression& expression) {
    return expression.HasHead("MessageName", 2) && expression.Argument(0).Kind() == ExpressionKind::Symbol &&
           expression.Argument(1).Kind() == ExpressionKind::String;
}

// Multiplies the numbers among the factors; what is left stays a product.
Expression Multiply(std::vector<Expression> factors) {
    std::vector<Expression> rest;
    int64_t integerProduct = 1;
    double realProduct = 1;
    bool anyReal = false;
    bool anyNumber = false;
    for (Expression& factor : factors) {
        if (factor.Kind() == ExpressionKind::Integer &&
            !__builtin_mul_overflow(integerProduct, factor.IntegerValue(), &integerProduct)) {
            anyNumber = true;
        } else if (factor.Kind() == ExpressionKind::Real) {
            realProduct *= factor.RealValue();
            anyReal = anyNumber = true;
        } else {
            rest.push_back(std::move(factor));
        }
    }
    Expression number = anyReal ? Expression::Real(realProduct * static_cast<double>(integerProduct))
                                : Expression::Integer(integerProduct);
    if (rest.empty()) {
        return number;
    }
    if (anyNumber && !(number == Expression::Integer(1))) {
        rest.insert(rest.begin(), std::move(number));
    }
    if (rest.size() == 1) {
        return std::move(rest.front());
    }
    return Expression::Function("Times", std::move(rest));
}

}  // namespace

Evaluator::Evaluator(const CodePage& codePage, MessagePrinter printMessage, InstalledCall callInstalled)
    : codePage_(codePage), printMessage_(std::move(printMessage)), callInstalled_(std::move(callInstalled)) {
    values_["$ParentLink"] = Expression::Symbol("Null");
    messages_["$ParentLink::notfe"] = "`1` is not a front end.";
    messages_["ToExpression::sntx"] = "Invalid syntax in `1`: `2`.";
}

std::string Evaluator::DefineExternal(std::string_view pattern, std::string_view argumentTemplate, int index) {
    ReadResult readPattern = ReadExpression(pattern, codePage_);
    if (!readPattern.expression) {
        return "the pattern \"" + std::string(pattern) + "\" does not read: " + readPattern.error;
    }
    ReadResult readTemplate = ReadExpression(argumentTemplate, codePage_);
    if (!readTemplate.expression) {
        return "the argument template \"" + std::string(argumentTemplate) + "\" does not read: " + readTemplate.error;
    }
    const Expression& head = readPattern.expression->Kind() == ExpressionKind::Normal ? readPattern.expression->Head()
                                                                                      : *readPattern.expression;
    if (head.Kind() != ExpressionKind::Symbol || readPattern.expression->IsAtom()) {
        return "the pattern \"" + std::string(pattern) + "\" is not a call of a symbol";
    }
    definitions_[head.Text()].push_back(
        {std::move(*readPattern.expression), std::move(*readTemplate.expression), index});
    return {};
}

Expression Evaluator::Evaluate(const Expression& expression) {
    return *Evaluate(expression, nullptr);
}

void Evaluator::EvaluateAndPrint(const Expression& expression, ResultFormat& results) {
    std::optional<Expression> result = Evaluate(expression, &results);
    if (result) {
        PrintResult(*result, results);
    }
}

void Evaluator::SetValue(const std::string& symbol, Expression value) {
    values_[symbol] = std::move(value);
}

std::optional<std::string> Evaluator::MessageText(const std::string& messageName) const {
    const auto found = messages_.find(messageName);
    if (found == messages_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<Expression> Evaluator::Evaluate(const Expression& expression, ResultFormat* results) {
    switch (expression.Kind()) {
        case ExpressionKind::Symbol: {
            const auto value = values_.find(expression.Text());
            return value != values_.end() ? value->second : expression;
        }
        case ExpressionKind::Normal: return EvaluateNormal(expression, results);
        default: return expression;
    }
}

std::optional<Expression> Evaluator::EvaluateNormal(const Expression& expression, ResultFormat* results) {
    const Expression& head = expression.Head();
    if (head.IsSymbol("CompoundExpression")) {
        if (expression.ArgumentCount() == 0) {
            return Expression::Symbol("Null");
        }
        for (std::size_t i = 0; i + 1 < expression.ArgumentCount(); ++i) {
            Evaluate(expression.Argument(i));
        }
        return Evaluate(expression.Argument(expression.ArgumentCount() - 1), results);
    }
    if (head.IsSymbol("Set") && expression.ArgumentCount() == 2) {
        return EvaluateSet(expression.Argument(0), Evaluate(expression.Argument(1)));
    }
    if (head.IsSymbol("MessageName") && IsMessageName(expression)) {
        const auto text = MessageText(MessageKey(expression.Argument(0).Text(), expression.Argument(1).Text()));
        return text ? Expression::String(*text) : expression;
    }
    if (head.IsSymbol("Message") && expression.ArgumentCount() >= 1) {
        return EvaluateMessage(expression);
    }
    if (head.IsSymbol("Module") && expression.ArgumentCount() == 2 && expression.Argument(0).HasHead("List")) {
        return EvaluateModule(expression, results);
    }

    std::vector<Expression> arguments;
    arguments.reserve(expression.ArgumentCount());
    for (std::size_t i = 0; i < expression.ArgumentCount(); ++i) {
        arguments.push_back(Evaluate(expression.Argument(i)));
    }
    Expression evaluatedHead = head.IsAtom() ? head : Evaluate(head);
    if (evaluatedHead.IsSymbol("Times")) {
        return Multiply(std::move(arguments));
    }
    Expression call = Expression::Normal(std::move(evaluatedHead), std::move(arguments));
    if (call.HasHead("ToExpression", 1)) {
        return EvaluateToExpression(call, results);
    }
    if (call.Head().Kind() == ExpressionKind::Symbol && definitions_.contains(call.Head().Text())) {
        return CallInstalled(call, results);
    }
    return call;
}

Expression Evaluator::EvaluateSet(const Expression& target, Expression value) {
    if (target.Kind() == ExpressionKind::Symbol) {
        values_[target.Text()] = value;
    } else if (IsMessageName(target)) {
        messages_[MessageKey(target.Argument(0).Text(), target.Argument(1).Text())] =
            value.Kind() == ExpressionKind::String ? value.Text() : InputFormText(value, codePage_);
    } else {
        IssueMessage("Set", "write", {target});
        return Expression::Symbol("$Failed");
    }
    return value;
}

Expression Evaluator::EvaluateMessage(const Expression& expression) {
    const Expression& name = expression.Argument(0);
    if (!IsMessageName(name)) {
        IssueMessage("Message", "name", {name});
        return Expression::Symbol("Null");
    }
    std::vector<Expression> arguments;
    for (std::size_t i = 1; i < expression.ArgumentCount(); ++i) {
        arguments.push_back(Evaluate(expression.Argument(i)));
    }
    IssueMessage(name.Argument(0).Text(), name.Argument(1).Text(), arguments);
    return Expression::Symbol("Null");
}

std::optional<Expression> Evaluator::EvaluateModule(const Expression& expression, ResultFormat* results) {
    const std::string suffix = "$" + std::to_string(++moduleNumber_);
    Bindings locals;
    std::vector<std::string> localNames;
    for (const Expression& local : expression.Argument(0).Parts()) {
        if (&local == &expression.Argument(0).Head()) {
            continue;
        }
        const bool initialised = local.HasHead("Set", 2) && local.Argument(0).Kind() == ExpressionKind::Symbol;
        const Expression& symbol = initialised ? local.Argument(0) : local;
        if (symbol.Kind() != ExpressionKind::Symbol) {
            IssueMessage("Module", "lvsym", {local});
            return expression;
        }
        const std::string localName = symbol.Text() + suffix;
        if (initialised) {
            values_[localName] = Evaluate(local.Argument(1));
        }
        locals[symbol.Text()] = Expression::Symbol(localName);
        localNames.push_back(localName);
    }
    std::optional<Expression> result = Evaluate(Substitute(expression.Argument(1), locals), results);
    for (const std::string& localName : localNames) {
        values_.erase(localName);
    }
    return result;
}

std::optional<Expression> Evaluator::EvaluateToExpression(const Expression& call, ResultFormat* results) {
    const Expression& text = call.Argument(0);
    if (text.Kind() != ExpressionKind::String) {
        return call;
    }
    ReadResult read = ReadExpression(text.Text(), codePage_);
    if (!read.error.empty()) {
        IssueMessage("ToExpression", "sntx", {text, Expression::String(read.error)});
        return Expression::Symbol("$Failed");
    }
    if (!read.expression) {
        return Expression::Symbol("Null");
    }
    return Evaluate(*read.expression, results);
}

std::optional<Expression> Evaluator::CallInstalled(const Expression& call, ResultFormat* results) {
    for (const Definition& definition : definitions_[call.Head().Text()]) {
        Bindings bindings;
        if (Match(definition.pattern, call, bindings)) {
            Expression arguments = Substitute(definition.argumentTemplate, bindings);
            return callInstalled_(definition.index, arguments, results);
        }
    }
    return call;
}

void Evaluator::IssueMessage(std::string_view symbol, std::string_view tag, const std::vector<Expression>& arguments) {
    std::string line = MessageKey(symbol, tag) + ": ";
    const auto text = MessageText(MessageKey(symbol, tag));
    if (!text) {
        line += "-- Message text not found --";
        for (const Expression& argument : arguments) {
            line += " (" + InputFormText(argument, codePage_) + ")";
        }
        printMessage_(line);
        return;
    }
    // `n` stands for argument n.
    for (std::size_t at = 0; at < text->size(); ++at) {
        const char c = (*text)[at];
        const std::size_t close = c == '`' ? text->find('`', at + 1) : std::string::npos;
        if (close == std::string::npos) {
            line += c;
            continue;
        }
        // Anything but the number of an argument stands for itself.
        const std::string_view number = std::string_view(*text).substr(at + 1, close - at - 1);
        std::size_t index = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), index);
        if (error == std::errc() && end == number.data() + number.size() && index >= 1 && index <= arguments.size()) {
            line += InputFormText(arguments[index - 1], codePage_);
        } else {
            line += text->substr(at, close - at + 1);
        }
        at = close;
    }
    printMessage_(line);
}

}  // namespace minikernel
