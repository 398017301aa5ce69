#include "language/short_form.h"

#include <optional>

#include "printers/input_form.h"

namespace minikernel {
namespace {

struct TooLong {};

// Counts what is printed, and stops the printing once it passes limit. Having
// no buffer, it is handed every piece.
class LimitedWriter final : public TextWriter {
  public:
    explicit LimitedWriter(std::size_t limit) : limit_(limit) {}
    std::size_t Used() const { return used_; }

  private:
    void Put(std::string_view text) override {
        used_ += text.size();
        if (used_ > limit_) {
            throw TooLong{};
        }
    }
    std::size_t limit_;
    std::size_t used_ = 0;
};

// The length of expression's InputForm, when it is at most limit.
std::optional<std::size_t> LengthWithin(const Expression& expression, std::size_t limit, const CodePage& codePage) {
    LimitedWriter writer(limit);
    InputFormPrinter printer(writer, codePage);
    try {
        EmitExpression(expression, printer);
    } catch (const TooLong&) {
        return std::nullopt;
    }
    return writer.Used();
}

Expression Shorten(const Expression& expression, std::size_t characters, const CodePage& codePage) {
    const std::span<const Expression> arguments = expression.Arguments();
    // A long head or atom stays whole: only elements are left out.
    if (arguments.empty() || LengthWithin(expression, characters, codePage)) {
        return expression;
    }
    // Whole parts from the front and from the back, each end with half the room.
    const std::size_t half = characters / 2;
    std::size_t front = 0;
    std::size_t used = 0;
    while (front < arguments.size()) {
        const auto length = LengthWithin(arguments[front], half - std::min(half, used), codePage);
        if (!length || used + *length + 2 > half) {
            break;
        }
        used += *length + 2;
        ++front;
    }
    std::size_t back = 0;
    used = 0;
    while (front + back < arguments.size()) {
        const auto length = LengthWithin(arguments[arguments.size() - 1 - back], half - std::min(half, used), codePage);
        if (!length || used + *length + 2 > half) {
            break;
        }
        used += *length + 2;
        ++back;
    }
    PartsBuilder parts(front + back + 4);
    parts.Add(expression.Head());
    for (std::size_t i = 0; i < front; ++i) {
        parts.Add(arguments[i]);
    }
    // A part too long for either end is itself shortened, so that something of it shows.
    const bool shortenEnds = front == 0 && back == 0;
    if (shortenEnds) {
        parts.Add(Shorten(arguments.front(), arguments.size() == 1 ? characters : half, codePage));
        front = 1;
    }
    const std::size_t leftOut = arguments.size() - front - (shortenEnds && arguments.size() > 1 ? 1 : back);
    if (leftOut > 0) {
        parts.Add(Expression::Symbol("<<" + std::to_string(leftOut) + ">>"));
    }
    if (shortenEnds && arguments.size() > 1) {
        parts.Add(Shorten(arguments.back(), half, codePage));
    }
    for (std::size_t i = arguments.size() - (shortenEnds ? 0 : back); i < arguments.size(); ++i) {
        parts.Add(arguments[i]);
    }
    return parts.Finish();
}

}  // namespace

Expression Shortened(const Expression& expression, std::size_t characters, const CodePage& codePage) {
    return Shorten(expression, characters, codePage);
}

std::string ShortInputFormText(const Expression& expression, std::size_t characters, const CodePage& codePage) {
    return InputFormText(Shortened(expression, characters, codePage), codePage);
}

}  // namespace minikernel
