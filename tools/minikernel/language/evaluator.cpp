/*
 * Evaluates an expression by walking down its tree: a symbol gives its stored value, a call goes
 * to EvaluateNormal, and other atoms stand for themselves. EvaluateNormal first picks out the
 * forms that need their arguments unevaluated, then has EvaluateParts evaluate the rest and tries
 * arithmetic, Export, list functions, ToExpression and installed definitions in that order. A
 * pointer to the output travels down to whatever gives the final result, so that an installed call
 * can stream its answer; nullopt coming back means it has done so. Values, message texts and
 * definitions sit in maps that last from one input to the next.
 */
#include "language/evaluator.h"

#include <charconv>

#include "language/arithmetic.h"
#include "language/export.h"
#include "language/list_functions.h"
#include "language/patterns.h"
#include "language/reader.h"
#include "language/short_form.h"
#include "printers/input_form.h"

namespace minikernel {
namespace {

// The key of messages_ and also the start of the printed line: Power and infy give Power::infy.
std::string MessageKey(std::string_view symbol, std::string_view tag) {
    return std::string(symbol) + "::" + std::string(tag);
}

// MessageName[symbol, "tag"], unevaluated.
bool IsMessageName(const Expression& expression) {
    return expression.HasHead("MessageName", 2) && expression.Argument(0).Kind() == ExpressionKind::Symbol &&
           expression.Argument(1).Kind() == ExpressionKind::String;
}

// What a message shows of an argument: a table shortened to a line or two.
constexpr std::size_t messageArgumentCharacters = 160;

// Whether evaluating an expression gave it back as it was, so that what holds it can be kept.
bool Unchanged(const Expression& evaluated, const Expression& original) {
    // A call is compared by the block it shares, since a deep comparison at each level would walk
    // the same subtrees again and again. An equal call that was rebuilt counts as changed, which
    // costs a copy but gives the same result.
    return original.IsAtom() ? evaluated == original : evaluated.SharesPartsWith(original);
}

}  // namespace

// The starting values and texts sit in the same maps that EvaluateSet writes, so a program can
// replace them. The code page is kept by reference and must outlive the evaluator.
Evaluator::Evaluator(const CodePage& codePage, MessagePrinter printMessage, InstalledCall callInstalled)
    : codePage_(codePage), printMessage_(std::move(printMessage)), callInstalled_(std::move(callInstalled)) {
    values_["$ParentLink"] = Expression::Symbol("Null");
    messages_["$ParentLink::notfe"] = "`1` is not a front end.";
    messages_["ToExpression::sntx"] = "Invalid syntax in `1`: `2`.";
    messages_["Power::infy"] = "Infinite expression `1` encountered.";
    messages_["Export::infer"] = "Cannot infer format of file `1`.";
    messages_["Export::noopen"] = "Cannot open `1`.";
    messages_["Export::write"] = "The file `1` could not be written whole.";
    // Added last, so a text from here replaces one above of the same name.
    for (const auto& [name, text] : ListFunctionMessages()) {
        messages_[name] = text;
    }
}

// Both texts are read before anything is stored, so a failure leaves the definitions as they were.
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
    // f[x_] passes. A bare f is a symbol but an atom, and f[1][x_] has a call as its head, so both
    // are turned down.
    if (head.Kind() != ExpressionKind::Symbol || readPattern.expression->IsAtom()) {
        return "the pattern \"" + std::string(pattern) + "\" is not a call of a symbol";
    }
    // head refers into the pattern that is moved from here. The key is copied out first, because
    // C++17 evaluates the object of a member call before its arguments.
    definitions_[std::string(head.Text())].push_back(
        {std::move(*readPattern.expression), std::move(*readTemplate.expression), index});
    return {};
}

// Without an output to stream into, a value comes back, so the dereference holds as long as
// callInstalled_ gives its answer whenever results is null.
Expression Evaluator::Evaluate(const Expression& expression) {
    return *Evaluate(expression, nullptr);
}

// Shortening needs the whole result, so results is then not passed down and even an installed call
// hands its answer back.
void Evaluator::EvaluateAndPrint(const Expression& expression, ResultFormat& results) {
    if (elideBeyond_ > 0) {
        // Held whole, so that its ends can be shown.
        PrintResult(Shortened(Evaluate(expression), elideBeyond_, codePage_), results);
        return;
    }
    // nullopt means that an installed call has written the answer already; printing here as well
    // would show it twice.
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
            // The stored value is given as it is, not evaluated again: after x = y and then y = 2,
            // x still gives y.
            const auto value = values_.find(std::string(expression.Text()));
            return value != values_.end() ? value->second : expression;
        }
        case ExpressionKind::Normal: return EvaluateNormal(expression, results);
        default: return expression;
    }
}

// Works from left to right. When nothing changed, the result shares its block with the input,
// which is how Unchanged recognises it one level up.
Expression Evaluator::EvaluateParts(const Expression& expression) {
    const Expression& head = expression.Head();
    // A symbol as head stays even when it has a value; the head f[1] of f[1][x] is evaluated.
    Expression evaluatedHead = head.IsAtom() ? head : Evaluate(head);
    // An expression whose parts evaluate to themselves (an input list of a
    // million numbers) is kept, not copied; a copy starts at the first change.
    std::optional<PartsBuilder> changed;
    if (!Unchanged(evaluatedHead, head)) {
        changed.emplace(expression.Parts().size());
        changed->Add(std::move(evaluatedHead));
    }
    const std::span<const Expression> arguments = expression.Arguments();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        Expression argument = Evaluate(arguments[i]);
        if (!changed && !Unchanged(argument, arguments[i])) {
            changed.emplace(expression.Parts().size());
            // The head and the arguments before this one, as they were.
            for (std::size_t kept = 0; kept <= i; ++kept) {
                // Part 0 is the head, so argument i is part i + 1. With the first change at i = 2,
                // parts 0, 1 and 2 are copied: the head and arguments 0 and 1.
                changed->Add(expression.Parts()[kept]);
            }
        }
        if (changed) {
            changed->Add(std::move(argument));
        }
    }
    return changed ? changed->Finish() : expression;
}

// A file written whole gives its path back; the other outcomes issue a message and leave the
// switch for $Failed.
Expression Evaluator::EvaluateExport(const Expression& path, const Expression& expression) {
    switch (ExportFile(path.Text(), expression, codePage_)) {
        case ExportOutcome::Written: return path;
        case ExportOutcome::UnknownFormat: IssueMessage("Export", "infer", {path}); break;
        case ExportOutcome::CannotOpen: IssueMessage("Export", "noopen", {path}); break;
        case ExportOutcome::WriteFailed: IssueMessage("Export", "write", {path}); break;
    }
    return Expression::Symbol("$Failed");
}

// The order of the tests matters. The forms down to Module must come before EvaluateParts, as they
// decide themselves what to evaluate; one with an unfitting argument count goes on as an ordinary
// call. Built-in names come before definitions_, so an installed definition of Plus is not
// reached.
std::optional<Expression> Evaluator::EvaluateNormal(const Expression& expression, ResultFormat* results) {
    const Expression& head = expression.Head();
    if (head.IsSymbol("CompoundExpression")) {
        if (expression.ArgumentCount() == 0) {
            return Expression::Symbol("Null");
        }
        // Evaluated for their effects alone. results is not passed on, or an installed call here
        // would write an answer that is not the result.
        for (std::size_t i = 0; i + 1 < expression.ArgumentCount(); ++i) {
            Evaluate(expression.Argument(i));
        }
        return Evaluate(expression.Argument(expression.ArgumentCount() - 1), results);
    }
    if (head.IsSymbol("Set") && expression.ArgumentCount() == 2) {
        // The target is passed unevaluated, so x = 2 assigns to x even when x already has a value.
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

    Expression call = EvaluateParts(expression);
    if (call.HasHead("Plus")) {
        return Add(call.Arguments());
    }
    if (call.HasHead("Times")) {
        return Multiply(call.Arguments());
    }
    if (call.HasHead("Power", 2)) {
        PowerResult power = Raise(call.Argument(0), call.Argument(1));
        if (power.infinite) {
            IssueMessage("Power", "infy", {Expression::Function("Power", {call.Argument(0), call.Argument(1)})});
        }
        return std::move(power.value);
    }
    if (call.HasHead("Export", 2) && call.Argument(0).Kind() == ExpressionKind::String) {
        return EvaluateExport(call.Argument(0), call.Argument(1));
    }
    // An empty optional sends the call on to the tests below. The lambda lets list functions issue
    // messages from this evaluator's table.
    if (std::optional<Expression> looked = EvaluateListFunction(
            call, [this](std::string_view symbol, std::string_view tag, const std::vector<Expression>& arguments) {
                IssueMessage(symbol, tag, arguments);
            })) {
        return looked;
    }
    if (call.HasHead("ToExpression", 1)) {
        return EvaluateToExpression(call, results);
    }
    // Tested with contains, because the operator[] in CallInstalled would add an empty entry for a
    // symbol without definitions.
    if (call.Head().Kind() == ExpressionKind::Symbol && definitions_.contains(std::string(call.Head().Text()))) {
        return CallInstalled(call, results);
    }
    return call;
}

// Gives the value back, so Set[a, Set[b, 3]] sets both. A message text that is not a string is
// kept as its input form, since messages_ holds plain text.
Expression Evaluator::EvaluateSet(const Expression& target, Expression value) {
    if (target.Kind() == ExpressionKind::Symbol) {
        values_[std::string(target.Text())] = value;
    } else if (IsMessageName(target)) {
        messages_[MessageKey(target.Argument(0).Text(), target.Argument(1).Text())] =
            value.Kind() == ExpressionKind::String ? std::string(value.Text()) : InputFormText(value, codePage_);
    } else {
        IssueMessage("Set", "write", {target});
        return Expression::Symbol("$Failed");
    }
    return value;
}

// The name is tested unevaluated: evaluation would turn it into its text, while IssueMessage needs
// the symbol and the tag.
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

// Gives the locals names of their own: as the first one run, Module[{x = 1}, x] stores 1 under
// x$1, evaluates the body as x$1 and then erases the entry. The number goes up before anything is
// evaluated, so a Module inside this one gets other names.
std::optional<Expression> Evaluator::EvaluateModule(const Expression& expression, ResultFormat* results) {
    const std::string suffix = "$" + std::to_string(++moduleNumber_);
    Bindings locals;
    std::vector<std::string> localNames;
    for (const Expression& local : expression.Argument(0).Arguments()) {
        const bool initialised = local.HasHead("Set", 2) && local.Argument(0).Kind() == ExpressionKind::Symbol;
        const Expression& symbol = initialised ? local.Argument(0) : local;
        if (symbol.Kind() != ExpressionKind::Symbol) {
            IssueMessage("Module", "lvsym", {local});
            return expression;
        }
        const std::string localName = std::string(symbol.Text()) + suffix;
        if (initialised) {
            // Evaluated before any renaming, so in {x = 1, y = x} the last x is the outer one.
            values_[localName] = Evaluate(local.Argument(1));
        }
        locals[std::string(symbol.Text())] = Expression::Symbol(localName);
        localNames.push_back(localName);
    }
    std::optional<Expression> result = Evaluate(Substitute(expression.Argument(1), locals), results);
    // The body has been evaluated, so the entries can go. A local that never got a value has no
    // entry, and erasing it does nothing.
    for (const std::string& localName : localNames) {
        values_.erase(localName);
    }
    return result;
}

// What the text holds is evaluated in place of the call, and results goes along so that an
// installed call in the text can still stream. An argument that is not a string leaves the call as
// it is.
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
    // Neither an error nor an expression: the text held nothing to evaluate.
    if (!read.expression) {
        return Expression::Symbol("Null");
    }
    return Evaluate(*read.expression, results);
}

// Tries the definitions in the order they were made: the first match wins, and a call that matches
// none is given back. The filled-in template is sent without being evaluated again.
std::optional<Expression> Evaluator::CallInstalled(const Expression& call, ResultFormat* results) {
    for (const Definition& definition : definitions_[std::string(call.Head().Text())]) {
        // Fresh for each definition, so that names bound by a failed match do not reach the next
        // one.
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
    // A message without a text is still printed, with its arguments in parentheses.
    if (!text) {
        line += "-- Message text not found --";
        for (const Expression& argument : arguments) {
            line += " (" + ShortInputFormText(argument, messageArgumentCharacters, codePage_) + ")";
        }
        printMessage_(line);
        return;
    }
    // `n` stands for argument n.
    for (std::size_t at = 0; at < text->size(); ++at) {
        const char c = (*text)[at];
        const std::size_t close = c == '`' ? text->find('`', at + 1) : std::string::npos;
        // A backquote without a partner is copied like other characters.
        if (close == std::string::npos) {
            line += c;
            continue;
        }
        // Anything but the number of an argument stands for itself.
        const std::string_view number = std::string_view(*text).substr(at + 1, close - at - 1);
        std::size_t index = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), index);
        // The whole of the text between the backquotes must be a number in range. With one
        // argument, 1 is replaced, while 2, 0, 1x and an empty pair are copied with their
        // backquotes.
        if (error == std::errc() && end == number.data() + number.size() && index >= 1 && index <= arguments.size()) {
            line += ShortInputFormText(arguments[index - 1], messageArgumentCharacters, codePage_);
        } else {
            line += text->substr(at, close - at + 1);
        }
        // The loop then steps past the closing backquote, which would otherwise open another pair.
        at = close;
    }
    printMessage_(line);
}

}  // namespace minikernel
