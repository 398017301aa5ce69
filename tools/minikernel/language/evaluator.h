// Evaluation of the kernel's language, as far as the install exchange and the
// program's requests use it, with calls of installed functions.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "language/code_page.h"
#include "language/expression.h"
#include "printers/result_format.h"

namespace minikernel {

class Evaluator {
  public:
    // Prints one message line such as "Veldrin::fileDNE: The file specified does not exist.".
    using MessagePrinter = std::function<void(std::string_view line)>;
    // Serves a call of installed definition index with the argument list.
    // Streams the answer into results and gives nullopt when results is
    // given; gives the answer otherwise.
    using InstalledCall =
        std::function<std::optional<Expression>(int index, const Expression& arguments, ResultFormat* results)>;

    Evaluator(const CodePage& codePage, MessagePrinter printMessage, InstalledCall callInstalled);

    // DefineExternal[pattern, template, index]: calls that match pattern send
    // template, with the pattern's names bound, as the argument list. The
    // reason the definition cannot be made, or empty.
    std::string DefineExternal(std::string_view pattern, std::string_view argumentTemplate, int index);

    Expression Evaluate(const Expression& expression);
    // Evaluates an input and prints its result; an installed call that gives
    // the result streams its answer straight into results.
    void EvaluateAndPrint(const Expression& expression, ResultFormat& results);

    // Results printed by EvaluateAndPrint are held whole and shortened to about
    // this many characters (their first and last parts, <<n>> between); 0
    // streams them whole, as to a file or a pipe.
    void ElideBeyond(std::size_t characters) { elideBeyond_ = characters; }

    void SetValue(const std::string& symbol, Expression value);
    std::optional<std::string> MessageText(const std::string& messageName) const;

  private:
    struct Definition {
        Expression pattern;
        Expression argumentTemplate;
        int index;
    };
    using Bindings = std::map<std::string, Expression>;

    // nullopt when the result went into results.
    std::optional<Expression> Evaluate(const Expression& expression, ResultFormat* results);
    std::optional<Expression> EvaluateNormal(const Expression& expression, ResultFormat* results);
    // The head and the arguments evaluated.
    Expression EvaluateParts(const Expression& expression);
    Expression EvaluateExport(const Expression& path, const Expression& expression);
    Expression EvaluateSet(const Expression& target, Expression value);
    Expression EvaluateMessage(const Expression& expression);
    std::optional<Expression> EvaluateModule(const Expression& expression, ResultFormat* results);
    std::optional<Expression> EvaluateToExpression(const Expression& expression, ResultFormat* results);
    std::optional<Expression> CallInstalled(const Expression& call, ResultFormat* results);
    void IssueMessage(std::string_view symbol, std::string_view tag, const std::vector<Expression>& arguments);

    const CodePage& codePage_;
    MessagePrinter printMessage_;
    InstalledCall callInstalled_;
    std::map<std::string, Expression> values_;
    std::map<std::string, std::string> messages_;
    std::map<std::string, std::vector<Definition>> definitions_;
    int moduleNumber_ = 0;
    std::size_t elideBeyond_ = 0;
};

}  // namespace minikernel
