/*
 * Answers calls that look into an expression, such as Part, Take and Dimensions, from arguments
 * already evaluated. The entry function turns away heads that are not symbols; Looker then picks
 * the function by name and checks the number of arguments before looking into them. A failure
 * issues one message and gives back the call unchanged, whereas nullopt from the entry function
 * means that the call is not handled here, so the two must not be mixed up. Positions count from 1
 * in calls and messages, from 0 in storage.
 */
#include "language/list_functions.h"

#include <limits>

namespace minikernel {
namespace {

using Arguments = std::span<const Expression>;

// Gives nullopt also for an integer beyond 64 bits, so a caller that must tell the two cases apart
// tests the kind first.
std::optional<int64_t> SmallInteger(const Expression& expression) {
    if (expression.Kind() != ExpressionKind::Integer || expression.IsBigInteger()) {
        return std::nullopt;
    }
    return expression.IntegerValue();
}

// The head of an atom, which is its part 0.
Expression AtomHead(const Expression& atom) {
    switch (atom.Kind()) {
        case ExpressionKind::Integer: return Expression::Symbol("Integer");
        case ExpressionKind::Real: return Expression::Symbol("Real");
        case ExpressionKind::String: return Expression::Symbol("String");
        default: return Expression::Symbol("Symbol");
    }
}

// Lives for one call: it keeps references to the call and the issuer, and hands its results out by
// value.
class Looker {
  public:
    Looker(const Expression& call, const MessageIssuer& issue) : call_(call), issue_(issue) {}

    std::optional<Expression> Evaluate() {
        const std::string_view name = call_.Head().Text();
        const Arguments arguments = call_.Arguments();
        // Part[x] with no index gives x; Part[] falls through to nullopt without a message.
        if (name == "Part" && !arguments.empty()) {
            return Part(arguments.front(), arguments.subspan(1));
        }
        if (name == "Length" || name == "First" || name == "Last" || name == "Dimensions") {
            if (arguments.size() != 1) {
                issue_(name, "argx",
                       {Expression::Symbol(name), Expression::Integer(static_cast<int64_t>(arguments.size()))});
                return call_;
            }
            const Expression& x = arguments.front();
            if (name == "Length") return Expression::Integer(static_cast<int64_t>(x.ArgumentCount()));
            if (name == "Dimensions") return Dimensions(x);
            return End(x, name == "First");
        }
        if (name == "Take" || name == "Drop") {
            if (arguments.size() != 2) {
                issue_(name, "argrx",
                       {Expression::Symbol(name), Expression::Integer(static_cast<int64_t>(arguments.size())),
                        Expression::Integer(2)});
                return call_;
            }
            return TakeOrDrop(arguments[0], arguments[1], name == "Take");
        }
        return std::nullopt;
    }

  private:
    // Takes one index per level and recurses on the rest. A nullopt means that a message has been
    // issued already, so callers pass it up and issue none of their own.
    std::optional<Expression> PartOf(const Expression& x, Arguments indices) {
        if (indices.empty()) {
            return x;
        }
        const Expression& wanted = indices.front();
        if (wanted.IsSymbol("All")) {
            if (x.IsAtom()) {
                issue_("Part", "partd", {call_});
                return std::nullopt;
            }
            // All keeps the head and applies the remaining indices to each argument: Part[{{1, 2},
            // {3, 4}}, All, 1] takes 1 and 3 and gives {1, 3}.
            PartsBuilder parts(x.Parts().size());
            parts.Add(x.Head());
            for (const Expression& argument : x.Arguments()) {
                std::optional<Expression> part = PartOf(argument, indices.subspan(1));
                // One failing element fails the whole Part, and stopping here keeps it to one
                // message.
                if (!part) {
                    return std::nullopt;
                }
                parts.Add(std::move(*part));
            }
            return parts.Finish();
        }
        if (wanted.Kind() != ExpressionKind::Integer) {
            issue_("Part", "pkspec1", {wanted});
            return std::nullopt;
        }
        // The kind is known to be integer, so nullopt here means one beyond 64 bits; it compares
        // unequal to 0 and, on a normal expression, ends as partw below.
        const std::optional<int64_t> index = SmallInteger(wanted);
        if (index == 0) {
            // Index 0 is the head and works on atoms too, which is why it comes before the atom
            // test: Part[5, 0] is Integer.
            return PartOf(x.IsAtom() ? AtomHead(x) : x.Head(), indices.subspan(1));
        }
        if (x.IsAtom()) {
            issue_("Part", "partd", {call_});
            return std::nullopt;
        }
        const auto count = static_cast<int64_t>(x.ArgumentCount());
        if (!index || *index > count || *index < -count) {
            issue_("Part", "partw", {wanted, x});
            return std::nullopt;
        }
        // With three arguments, index 1 gives position 0, -1 gives 3 - 1 = 2 and -3 gives 0.
        const int64_t position = *index > 0 ? *index - 1 : count + *index;
        return PartOf(x.Argument(static_cast<std::size_t>(position)), indices.subspan(1));
    }

    Expression Part(const Expression& x, Arguments indices) {
        std::optional<Expression> part = PartOf(x, indices);
        return part ? std::move(*part) : call_;
    }

    Expression End(const Expression& x, bool first) {
        const char* name = first ? "First" : "Last";
        if (x.IsAtom()) {
            issue_(name, "normal", {Expression::Integer(1), call_});
            return call_;
        }
        // Without this test Argument would reach beyond the parts, as f[] holds only its head.
        if (x.ArgumentCount() == 0) {
            issue_(name, first ? "nofirst" : "nolast", {x});
            return call_;
        }
        return first ? x.Argument(0) : x.Argument(x.ArgumentCount() - 1);
    }

    // The lengths of the levels at which every part has the same head and
    // length: those along the first parts, cut back where another part differs.
    static Expression Dimensions(const Expression& x) {
        // Pointers into x, which outlives them. {{1, 2}, {3, 4}} gives x and {1, 2}, so depth 2
        // and the result {2, 2}; {{1, 2}, {3}} is cut to depth 1 and gives {2}. An atom gives no
        // level and so {}.
        std::vector<const Expression*> firsts;
        for (const Expression* at = &x; !at->IsAtom(); at = &at->Argument(0)) {
            firsts.push_back(at);
            // The empty level counts, as {{}, {}} has the dimensions {2, 0}, but it has no first
            // argument to go down to.
            if (at->ArgumentCount() == 0) {
                break;
            }
        }
        std::size_t depth = firsts.size();
        Conform(x, 0, firsts, depth);
        std::vector<Expression> dimensions;
        for (std::size_t level = 0; level < depth; ++level) {
            dimensions.push_back(Expression::Integer(static_cast<int64_t>(firsts[level]->ArgumentCount())));
        }
        return Expression::Function("List", std::move(dimensions));
    }

    // Lowers depth to the first level at which x's parts differ from firsts in head or length.
    static void Conform(const Expression& x, std::size_t level, const std::vector<const Expression*>& firsts,
                        std::size_t& depth) {
        // depth starts as the size of firsts and only shrinks, so this test also keeps
        // firsts[level] in range. A mismatch shortens the walk through the siblings still to come.
        if (level >= depth) {
            return;
        }
        if (x.IsAtom() || x.ArgumentCount() != firsts[level]->ArgumentCount() || !(x.Head() == firsts[level]->Head())) {
            depth = level;
            return;
        }
        for (const Expression& argument : x.Arguments()) {
            Conform(argument, level + 1, firsts, depth);
        }
    }

    // Take[x, n], Take[x, -n], Take[x, {m, n}], Take[x, {n}], and Drop alike.
    Expression TakeOrDrop(const Expression& x, const Expression& range, bool take) {
        const char* name = take ? "Take" : "Drop";
        if (x.IsAtom()) {
            issue_(name, "normal", {Expression::Integer(1), call_});
            return call_;
        }
        const auto count = static_cast<int64_t>(x.ArgumentCount());
        // Positions as given, for the message, and as from 1.
        int64_t from = 0;
        int64_t to = 0;
        Expression fromGiven;
        Expression toGiven;
        if (const std::optional<int64_t> n = SmallInteger(range)) {
            // n runs from 1 through n, and -n from -n through -1; 0 gives the empty run 1 through
            // 0.
            from = *n >= 0 ? 1 : *n;
            to = *n >= 0 ? *n : -1;
        } else if (range.HasHead("List") && (range.ArgumentCount() == 1 || range.ArgumentCount() == 2) &&
                   SmallInteger(range.Argument(0)) && SmallInteger(range.Argument(range.ArgumentCount() - 1))) {
            // {n} has a single argument, which is read as both ends.
            from = *SmallInteger(range.Argument(0));
            to = *SmallInteger(range.Argument(range.ArgumentCount() - 1));
        } else {
            issue_(name, "seqs", {call_, Expression::Integer(2)});
            return call_;
        }
        // With five arguments, -2 through -1 becomes 4 through 5. A negative end plus a count
        // cannot overflow.
        const int64_t first = from < 0 ? count + from + 1 : from;
        // The range test below compares last with count before it forms last + 1, so the largest
        // int64_t as an end cannot overflow.
        const int64_t last = to < 0 ? count + to + 1 : to;
        // An empty run (m through m - 1) is fine where it lies within the expression.
        if (first < 1 || last > count || first > last + 1 || from == 0 || (to == 0 && first != 1)) {
            issue_(name, take ? "take" : "drop", {Expression::Integer(from), Expression::Integer(to), x});
            return call_;
        }
        // Room for the head and the arguments kept: of five, the range 2 through 3 needs 3 places
        // for Take and 5 - 2 + 1 = 4 for Drop.
        PartsBuilder parts(take ? static_cast<std::size_t>(last - first + 2)
                                : static_cast<std::size_t>(count - (last - first + 1) + 1));
        parts.Add(x.Head());
        for (int64_t position = 1; position <= count; ++position) {
            const bool inside = position >= first && position <= last;
            if (inside == take) {
                parts.Add(x.Argument(static_cast<std::size_t>(position - 1)));
            }
        }
        return parts.Finish();
    }

    const Expression& call_;
    const MessageIssuer& issue_;
};

}  // namespace

const std::vector<std::pair<const char*, const char*>>& ListFunctionMessages() {
    // A tag issued above needs an entry under each symbol it is issued for; the numbered places
    // stand for the issued arguments in their order.
    static const std::vector<std::pair<const char*, const char*>> messages = {
        {"Part::partw", "Part `1` of `2` does not exist."},
        {"Part::partd", "The indices of `1` go deeper than the object."},
        {"Part::pkspec1", "The expression `1` cannot be used as a part index."},
        {"First::nofirst", "`1` has zero length and no first element."},
        {"Last::nolast", "`1` has zero length and no last element."},
        {"First::normal", "Nonatomic expression expected at position `1` in `2`."},
        {"Last::normal", "Nonatomic expression expected at position `1` in `2`."},
        {"Take::normal", "Nonatomic expression expected at position `1` in `2`."},
        {"Drop::normal", "Nonatomic expression expected at position `1` in `2`."},
        {"Take::take", "Cannot take positions `1` through `2` in `3`."},
        {"Drop::drop", "Cannot drop positions `1` through `2` in `3`."},
        {"Take::seqs", "A count or range (+n, -n, {+n}, {-n}, {m, n}) is expected at position `2` in `1`."},
        {"Drop::seqs", "A count or range (+n, -n, {+n}, {-n}, {m, n}) is expected at position `2` in `1`."},
        {"Length::argx", "`1` called with `2` arguments; 1 argument is expected."},
        {"First::argx", "`1` called with `2` arguments; 1 argument is expected."},
        {"Last::argx", "`1` called with `2` arguments; 1 argument is expected."},
        {"Dimensions::argx", "`1` called with `2` arguments; 1 argument is expected."},
        {"Take::argrx", "`1` called with `2` arguments; `3` arguments are expected."},
        {"Drop::argrx", "`1` called with `2` arguments; `3` arguments are expected."},
    };
    return messages;
}

std::optional<Expression> EvaluateListFunction(const Expression& call, const MessageIssuer& issue) {
    // Text also gives a string's characters, so without this test "Length"[x] would pass for
    // Length[x]. The call must be a normal expression, for an atom has no part that Head could
    // return.
    if (call.Head().Kind() != ExpressionKind::Symbol) {
        return std::nullopt;
    }
    return Looker(call, issue).Evaluate();
}

}  // namespace minikernel
