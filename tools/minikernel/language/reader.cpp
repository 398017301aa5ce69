/*
 * Turns the text of one input into an expression, or into a message that says where it fails to
 * parse. The lexer hands out one token at a time and the parser looks a single token ahead,
 * descending from the loosest binding to the tightest: semicolons, =, sums, products, quotients,
 * negation, then brackets and :: after a primary. Operators become ordinary heads such as Plus,
 * Times and Set. Lexer and parser alike give up by throwing a SyntaxError, which ends at the one
 * public function, so half-built expressions are freed as the stack unwinds.
 */
#include "language/reader.h"

#include <cctype>
#include <charconv>
#include <vector>

#include "language/big_integer.h"

namespace minikernel {
namespace {

enum class TokenKind {
    End,
    Integer,
    Real,
    String,
    Symbol,
    Pattern,     // name_Head, name_, _Head or _
    MessageTag,  // the tag after ::
    OpenBracket,
    OpenPart,  // [[
    CloseBracket,
    OpenBrace,
    CloseBrace,
    OpenParen,
    CloseParen,
    Comma,
    Semicolon,
    Equals,
    Star,
    Slash,
    Plus,
    Minus,
};

struct Token {
    TokenKind kind = TokenKind::End;
    // Offset of the token's first character, from 0; messages print it from 1.
    std::size_t position = 0;
    std::string text;       // string contents, symbol name, pattern name, an integer's digits
    std::string blankHead;  // pattern head, may be empty
    double real = 0;
};

// Not derived from std::exception, so a handler for that type does not catch it.
struct SyntaxError {
    std::string message;
};

// Brackets and braces cost two levels each, one for the sequence and one for the element within:
// 255 braces around an atom come, with the outermost level, to 1 + 2 * 255 = 511 and pass, while
// 256 come to 513 and fail. Parentheses cost one.
constexpr int maximumNesting = 512;

bool IsLetter(char c) {
    // The cast is needed because isalpha is undefined for a negative char other than EOF, and
    // bytes above 127 may be negative.
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '$';
}

// Digits and the backquote continue a name but cannot begin one, since ReadName starts with
// IsLetter.
bool IsNameCharacter(char c) {
    return IsLetter(c) || std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '`';
}

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Holds a view of the text and a reference to the code page, so what they refer to must outlive
// it. at_ moves forward, save for one step back after an unknown escape.
class Lexer {
  public:
    Lexer(std::string_view text, const CodePage& codePage) : text_(text), codePage_(codePage) {}

    Token Next() {
        SkipBlanks();
        Token token;
        token.position = at_;
        // At the end the token keeps its default kind, End, and further calls give End again.
        if (at_ >= text_.size()) {
            return token;
        }
        const char c = text_[at_];
        if (c == '"') {
            token.kind = TokenKind::String;
            token.text = ReadString();
            return token;
        }
        // A point begins a number only with a digit after it: .5 is a real, a lone point is an
        // unexpected character.
        if (IsDigit(c) || (c == '.' && at_ + 1 < text_.size() && IsDigit(text_[at_ + 1]))) {
            ReadNumber(token);
            return token;
        }
        if (IsLetter(c) || c == '_') {
            ReadNameOrPattern(token);
            return token;
        }
        if (c == ':' && Peek(1) == ':') {
            at_ += 2;
            token.kind = TokenKind::MessageTag;
            // The tag must touch the :: and, unlike a name, may begin with a digit.
            const std::size_t start = at_;
            while (at_ < text_.size() && IsNameCharacter(text_[at_])) {
                ++at_;
            }
            if (start == at_) {
                Fail(start, "a message tag must follow ::");
            }
            token.text = std::string(text_.substr(start, at_ - start));
            return token;
        }
        ++at_;
        switch (c) {
            case '[':
                token.kind = TokenKind::OpenBracket;
                // Two opening brackets that touch become one token, but ]] stays two, because in
                // a[b[1]] they close different calls. The parser asks for the second one itself.
                if (Peek(0) == '[') {
                    ++at_;
                    token.kind = TokenKind::OpenPart;
                }
                break;
            case ']': token.kind = TokenKind::CloseBracket; break;
            case '{': token.kind = TokenKind::OpenBrace; break;
            case '}': token.kind = TokenKind::CloseBrace; break;
            case '(': token.kind = TokenKind::OpenParen; break;
            case ')': token.kind = TokenKind::CloseParen; break;
            case ',': token.kind = TokenKind::Comma; break;
            case ';': token.kind = TokenKind::Semicolon; break;
            case '=': token.kind = TokenKind::Equals; break;
            case '*': token.kind = TokenKind::Star; break;
            case '/': token.kind = TokenKind::Slash; break;
            case '+': token.kind = TokenKind::Plus; break;
            case '-': token.kind = TokenKind::Minus; break;
            default: Fail(token.position, "unexpected character '" + std::string(1, c) + "'");
        }
        return token;
    }

    [[noreturn]] void Fail(std::size_t position, const std::string& what) const {
        throw SyntaxError{what + " at character " + std::to_string(position + 1)};
    }

  private:
    // Past the end it gives a zero character, which none of the tests made on it accepts, so
    // callers need no bounds check.
    char Peek(std::size_t ahead) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }

    void SkipBlanks() {
        // Blanks and comments can alternate, hence the outer loop.
        for (;;) {
            while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])) != 0) {
                ++at_;
            }
            if (Peek(0) != '(' || Peek(1) != '*') {
                return;
            }
            const std::size_t start = at_;
            // Searching from two characters on keeps the star of the opening from closing the
            // comment: (*) is still open.
            const std::size_t close = text_.find("*)", at_ + 2);
            if (close == std::string_view::npos) {
                Fail(start, "comment not closed");
            }
            at_ = close + 2;
        }
    }

    std::string ReadString() {
        const std::size_t start = at_++;
        std::string contents;
        while (at_ < text_.size()) {
            // A two-byte character is copied whole, for in some code pages its second byte can
            // equal a backslash, which would otherwise begin an escape.
            const std::size_t size = codePage_.CharacterSize(text_, at_);
            if (size == 2) {
                contents.append(text_.substr(at_, 2));
                at_ += 2;
                continue;
            }
            const char c = text_[at_++];
            if (c == '"') {
                return contents;
            }
            if (c != '\\') {
                contents.push_back(c);
                continue;
            }
            // A backslash as the last character leaves the string unclosed.
            if (at_ >= text_.size()) {
                break;
            }
            const char escaped = text_[at_++];
            switch (escaped) {
                case 'n': contents.push_back('\n'); break;
                case 't': contents.push_back('\t'); break;
                case 'r': contents.push_back('\r'); break;
                case 'b': contents.push_back('\b'); break;
                case 'f': contents.push_back('\f'); break;
                case '"': contents.push_back('"'); break;
                case '\\': contents.push_back('\\'); break;
                // at_ is past the point here, so at_ - 2 is the backslash, where an error is
                // reported. \.41 gives the byte 65.
                case '.': contents.push_back(static_cast<char>(ReadHexByte(at_ - 2))); break;
                default:
                    // An unknown escape stands for itself, as the kernel reads it.
                    contents.push_back('\\');
                    // Stepping back lets the loop read the character after the backslash afresh,
                    // so one of two bytes is still taken whole.
                    --at_;
                    break;
            }
        }
        Fail(start, "string not closed");
    }

    unsigned char ReadHexByte(std::size_t escapeStart) {
        unsigned value = 0;
        const char* first = text_.data() + at_;
        // Near the end of the text fewer than two characters remain, which the length test below
        // refuses.
        const char* last = text_.data() + std::min(at_ + 2, text_.size());
        const auto [end, error] = std::from_chars(first, last, value, 16);
        if (error != std::errc() || end != last || last - first != 2) {
            Fail(escapeStart, "\\. must be followed by two hexadecimal digits");
        }
        at_ += 2;
        return static_cast<unsigned char>(value);
    }

    void ReadNumber(Token& token) {
        const std::size_t start = at_;
        while (IsDigit(Peek(0))) {
            ++at_;
        }
        bool isReal = false;
        if (Peek(0) == '.') {
            isReal = true;
            ++at_;
            while (IsDigit(Peek(0))) {
                ++at_;
            }
        }
        std::string digits(text_.substr(start, at_ - start));
        if (isReal && Peek(0) == '*' && Peek(1) == '^') {
            at_ += 2;
            const std::size_t exponentStart = at_;
            if (Peek(0) == '-' || Peek(0) == '+') {
                ++at_;
            }
            while (IsDigit(Peek(0))) {
                ++at_;
            }
            // With no digit read, the character before is the sign or the ^ itself.
            if (!IsDigit(text_[at_ - 1])) {
                Fail(exponentStart, "an exponent must follow *^");
            }
            // The mark *^ is rewritten as the e that from_chars knows: 1.5*^-3 becomes 1.5e-3.
            digits += 'e';
            digits += text_.substr(exponentStart, at_ - exponentStart);
        }
        const char* first = digits.data();
        const char* last = digits.data() + digits.size();
        if (isReal) {
            token.kind = TokenKind::Real;
            // from_chars ignores the locale, so a decimal comma set elsewhere in the process does
            // not matter.
            const auto [end, error] = std::from_chars(first, last, token.real);
            if (error != std::errc() || end != last) {
                Fail(start, "the number " + digits + " is out of range");
            }
        } else {
            // Of any length: what does not fit in 64 bits is a big integer.
            token.kind = TokenKind::Integer;
            token.text = std::move(digits);
        }
    }

    void ReadNameOrPattern(Token& token) {
        // Empty for a blank without a name, such as _ or _h.
        token.text = ReadName();
        token.kind = TokenKind::Symbol;
        if (Peek(0) == '_') {
            ++at_;
            token.kind = TokenKind::Pattern;
            // The head must touch the underscore: x_ h is a pattern followed by a separate symbol.
            if (IsLetter(Peek(0))) {
                token.blankHead = ReadName();
            }
        }
    }

    std::string ReadName() {
        const std::size_t start = at_;
        if (IsLetter(Peek(0))) {
            while (at_ < text_.size() && IsNameCharacter(text_[at_])) {
                ++at_;
            }
        }
        return std::string(text_.substr(start, at_ - start));
    }

    std::string_view text_;
    const CodePage& codePage_;
    std::size_t at_ = 0;
};

// token_ is the next token not yet used. A reading method starts with token_ at the first token it
// may take, and leaves it at the first one that it did not.
class Parser {
  public:
    Parser(std::string_view text, const CodePage& codePage) : lexer_(text, codePage) { Advance(); }

    // Text of blanks and comments alone gives nullopt, which is no error. Whatever is left after a
    // whole expression, such as the comma in a, b, is refused.
    std::optional<Expression> ReadWhole() {
        if (token_.kind == TokenKind::End) {
            return std::nullopt;
        }
        Expression expression = Compound();
        if (token_.kind != TokenKind::End) {
            lexer_.Fail(token_.position, "unexpected " + Describe(token_));
        }
        return expression;
    }

  private:
    void Advance() { token_ = lexer_.Next(); }

    bool Accept(TokenKind kind) {
        if (token_.kind != kind) {
            return false;
        }
        Advance();
        return true;
    }

    void Expect(TokenKind kind, const char* what) {
        if (!Accept(kind)) {
            lexer_.Fail(token_.position, std::string("expected ") + what + " but found " + Describe(token_));
        }
    }

    static std::string Describe(const Token& token) {
        switch (token.kind) {
            case TokenKind::End: return "the end of the input";
            case TokenKind::Integer:
            case TokenKind::Real: return "a number";
            case TokenKind::String: return "a string";
            case TokenKind::Symbol: return "the symbol " + token.text;
            case TokenKind::Pattern: return "a pattern";
            case TokenKind::MessageTag: return "::";
            case TokenKind::OpenBracket: return "'['";
            case TokenKind::OpenPart: return "'[['";
            case TokenKind::CloseBracket: return "']'";
            case TokenKind::OpenBrace: return "'{'";
            case TokenKind::CloseBrace: return "'}'";
            case TokenKind::OpenParen: return "'('";
            case TokenKind::CloseParen: return "')'";
            case TokenKind::Comma: return "','";
            case TokenKind::Semicolon: return "';'";
            case TokenKind::Equals: return "'='";
            case TokenKind::Star: return "'*'";
            case TokenKind::Slash: return "'/'";
            case TokenKind::Plus: return "'+'";
            case TokenKind::Minus: return "'-'";
        }
        return "a token";
    }

    // Counts levels of nesting against maximumNesting. A call chain f[][]... or
    // a::b::... nests without recursing here, yet evaluating, printing and
    // freeing the result recurse once per level: each link counts as well.
    class NestingGuard {
      public:
        explicit NestingGuard(Parser& parser) : parser_(parser) { Enter(); }
        void Enter() {
            // Counted before the check, so that when a later Enter throws, the destructor gives
            // back just what was taken. When the constructor's own Enter throws, no destructor
            // runs, but the parse is over by then.
            ++levels_;
            if (++parser_.nesting_ > maximumNesting) {
                parser_.lexer_.Fail(parser_.token_.position, "expression nested too deeply");
            }
        }
        ~NestingGuard() { parser_.nesting_ -= levels_; }

      private:
        Parser& parser_;
        int levels_ = 0;
    };

    // head[first, second], moving both: an initializer list would copy them.
    static Expression Call(std::string_view head, Expression first, Expression second) {
        std::vector<Expression> arguments;
        arguments.reserve(2);
        arguments.push_back(std::move(first));
        arguments.push_back(std::move(second));
        return Expression::Function(head, std::move(arguments));
    }

    // a; b; c and a trailing ; that makes the last element Null.
    Expression Compound() {
        NestingGuard guard(*this);
        Expression first = Assignment();
        if (token_.kind != TokenKind::Semicolon) {
            return first;
        }
        std::vector<Expression> elements;
        elements.push_back(std::move(first));
        while (Accept(TokenKind::Semicolon)) {
            // f[a;] and (a;) reach a closing token here, and a;;b another semicolon; each gives a
            // Null. Minus is tested apart because StartsOperand leaves it out.
            if (StartsOperand(token_.kind) || token_.kind == TokenKind::Minus) {
                elements.push_back(Assignment());
            } else {
                elements.push_back(Expression::Symbol("Null"));
            }
        }
        return Expression::Function("CompoundExpression", std::move(elements));
    }

    Expression Assignment() {
        Expression left = Sum();
        if (!Accept(TokenKind::Equals)) {
            return left;
        }
        // Recursing on the right makes a = b = c into Set[a, Set[b, c]]; the guard is held
        // meanwhile, so each = counts as a level.
        NestingGuard guard(*this);
        Expression right = Assignment();
        return Call("Set", std::move(left), std::move(right));
    }

    // Minus is not among them: Product finds juxtaposed factors with this test, and a -b has to
    // remain a subtraction.
    static bool StartsOperand(TokenKind kind) {
        switch (kind) {
            case TokenKind::Integer:
            case TokenKind::Real:
            case TokenKind::String:
            case TokenKind::Symbol:
            case TokenKind::Pattern:
            case TokenKind::OpenBrace:
            case TokenKind::OpenParen: return true;
            default: return false;
        }
    }

    // a + b - c as the kernel reads it: Plus[a, b, Times[-1, c]].
    Expression Sum() {
        Expression first = Product();
        if (token_.kind != TokenKind::Plus && token_.kind != TokenKind::Minus) {
            return first;
        }
        // The terms gather in one flat Plus, but a sum in parentheses stays nested: (a + b) + c is
        // Plus[Plus[a, b], c].
        std::vector<Expression> terms;
        terms.push_back(std::move(first));
        for (;;) {
            if (Accept(TokenKind::Plus)) {
                terms.push_back(Product());
            } else if (Accept(TokenKind::Minus)) {
                NestingGuard guard(*this);
                // The whole product is negated: a - b c gives Plus[a, Times[-1, Times[b, c]]],
                // while a - 3 gives Plus[a, -3].
                terms.push_back(Negated(Product()));
            } else {
                break;
            }
        }
        return Expression::Function("Plus", std::move(terms));
    }

    // a * b, and a b by juxtaposition.
    Expression Product() {
        // A quotient binds tighter than a product: 2 x/3 y is Times[2, Times[x, Power[3, -1]], y].
        Expression first = Quotient(Negation());
        if (token_.kind != TokenKind::Star && !StartsOperand(token_.kind)) {
            return first;
        }
        std::vector<Expression> factors;
        factors.push_back(std::move(first));
        for (;;) {
            if (Accept(TokenKind::Star)) {
                factors.push_back(Quotient(Negation()));
            } else if (StartsOperand(token_.kind)) {
                // Postfix is enough here, since a token that starts an operand is no minus.
                factors.push_back(Quotient(Postfix()));
            } else {
                break;
            }
        }
        return Expression::Function("Times", std::move(factors));
    }

    // a / b / c as the kernel reads it: Times[a, Power[b, -1], Power[c, -1]].
    Expression Quotient(Expression first) {
        if (token_.kind != TokenKind::Slash) {
            return first;
        }
        std::vector<Expression> factors;
        factors.push_back(std::move(first));
        // One guard serves the whole chain, as the divisors lie side by side in one Times.
        NestingGuard guard(*this);
        while (Accept(TokenKind::Slash)) {
            // Reading the divisor with Negation allows a / -b.
            factors.push_back(Call("Power", Negation(), Expression::Integer(-1)));
        }
        return Expression::Function("Times", std::move(factors));
    }

    Expression Negation() {
        if (!Accept(TokenKind::Minus)) {
            return Postfix();
        }
        NestingGuard guard(*this);
        // Minus takes just the operand with its brackets: -a[1] negates a[1], and -a/b divides
        // Times[-1, a] by b.
        return Negated(Negation());
    }

    // A number's negative, or Times[-1, operand].
    static Expression Negated(Expression operand) {
        if (operand.Kind() == ExpressionKind::Integer) {
            // Goes through BigInteger because 64 bits hold -2^63 but not 2^63: the digits
            // 9223372036854775808 arrive as a big integer, and their negative fits in place again.
            // Negating that value once more would overflow an int64_t.
            return Expression::Integer(-operand.BigIntegerValue());
        }
        if (operand.Kind() == ExpressionKind::Real) {
            return Expression::Real(-operand.RealValue());
        }
        return Call("Times", Expression::Integer(-1), std::move(operand));
    }

    // Calls f[...][...] and message names a::b.
    Expression Postfix() {
        Expression expression = Primary();
        std::optional<NestingGuard> chain;
        for (;;) {
            if (token_.kind != TokenKind::OpenBracket && token_.kind != TokenKind::OpenPart &&
                token_.kind != TokenKind::MessageTag) {
                return expression;
            }
            // Wrapping an atom adds no depth that the arguments' own guard leaves uncounted.
            if (chain) {
                // f[1][2][3] counts two levels for its chain: the atom f costs none, the second
                // brackets open the guard and the third add to it.
                chain->Enter();
            } else if (!expression.IsAtom()) {
                chain.emplace(*this);
            }
            if (token_.kind == TokenKind::OpenBracket) {
                Advance();
                PartsBuilder parts;
                parts.Add(std::move(expression));
                expression = Sequence(parts, TokenKind::CloseBracket, "']'");
            } else if (token_.kind == TokenKind::OpenPart) {
                // x[[i, j]] is Part[x, i, j].
                Advance();
                // Sequence accepts an empty list and would make x[[]] into Part[x].
                if (token_.kind == TokenKind::CloseBracket) {
                    lexer_.Fail(token_.position, "expected a part but found ']'");
                }
                PartsBuilder parts;
                parts.Add(Expression::Symbol("Part"));
                parts.Add(std::move(expression));
                expression = Sequence(parts, TokenKind::CloseBracket, "']]'");
                // Sequence took the first ] and this takes the second; blanks between them are
                // allowed.
                Expect(TokenKind::CloseBracket, "']]'");
            } else {
                std::string tag = std::move(token_.text);
                Advance();
                expression = Call("MessageName", std::move(expression), Expression::String(std::move(tag)));
            }
        }
    }

    // The elements up to close, after the parts already given; straight into
    // the expression's block, as an input list may be long.
    Expression Sequence(PartsBuilder& parts, TokenKind close, const char* closeName) {
        NestingGuard guard(*this);
        // f[] ends at once with the head alone. After a comma an element must follow, so f[a,]
        // fails in Primary.
        if (!Accept(close)) {
            do {
                parts.Add(Compound());
            } while (Accept(TokenKind::Comma));
            Expect(close, closeName);
        }
        return parts.Finish();
    }

    static Expression IntegerOf(std::string_view digits) {
        int64_t value = 0;
        // What exceeds 9223372036854775807 is reported as out of range, and BigInteger takes over.
        // The dereference below relies on the lexer's passing nothing but decimal digits.
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error == std::errc() && end == digits.data() + digits.size()) {
            return Expression::Integer(value);
        }
        return Expression::Integer(*BigInteger::FromDigits(digits));
    }

    Expression Primary() {
        // A copy, as Advance overwrites token_ before the text is used.
        Token token = token_;
        switch (token.kind) {
            case TokenKind::Integer: Advance(); return IntegerOf(token.text);
            case TokenKind::Real: Advance(); return Expression::Real(token.real);
            case TokenKind::String: Advance(); return Expression::String(std::move(token.text));
            case TokenKind::Symbol: Advance(); return Expression::Symbol(std::move(token.text));
            case TokenKind::Pattern: {
                Advance();
                std::vector<Expression> blankHead;
                if (!token.blankHead.empty()) {
                    blankHead.push_back(Expression::Symbol(std::move(token.blankHead)));
                }
                // _ is Blank[], _h is Blank[h] and x_h is Pattern[x, Blank[h]], the forms that
                // Match looks for.
                Expression blank = Expression::Function("Blank", std::move(blankHead));
                if (token.text.empty()) {
                    return blank;
                }
                return Call("Pattern", Expression::Symbol(std::move(token.text)), std::move(blank));
            }
            case TokenKind::OpenBrace: {
                Advance();
                PartsBuilder parts;
                parts.Add(Expression::Symbol("List"));
                return Sequence(parts, TokenKind::CloseBrace, "'}'");
            }
            case TokenKind::OpenParen: {
                Advance();
                Expression inner = Compound();
                Expect(TokenKind::CloseParen, "')'");
                // No mark of the parentheses is left, so -(3) still folds to -3.
                return inner;
            }
            default: lexer_.Fail(token.position, "expected an expression but found " + Describe(token));
        }
    }

    Lexer lexer_;
    Token token_;
    int nesting_ = 0;
};

}  // namespace

ReadResult ReadExpression(std::string_view text, const CodePage& codePage) {
    ReadResult result;
    try {
        // Constructed within the try because the constructor already reads the first token and may
        // throw. Only syntax errors become a message; others, such as std::bad_alloc, pass on to
        // the caller.
        Parser parser(text, codePage);
        result.expression = parser.ReadWhole();
    } catch (const SyntaxError& error) {
        result.expression.reset();
        result.error = error.message;
    }
    return result;
}

}  // namespace minikernel
