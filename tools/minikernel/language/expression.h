// Expressions of the kernel's language, as far as the minikernel evaluates them.
//
// An expression is 16 bytes: an integer of 64 bits, a real or a text of up to
// 14 bytes lies in place; a longer text, an integer beyond 64 bits and the
// parts of a normal expression lie in a counted block that copies share;
// symbols are interned for the process's life. A held table of a million rows
// thus costs about its values' 16 bytes each, and a copy of it nothing. The
// 16 bytes are an expression's whole state: arrays of them move as bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "language/big_integer.h"

namespace minikernel {

struct NormalBlock;

enum class ExpressionKind { Integer, Real, String, Symbol, Normal };

class Expression {
  public:
    static Expression Integer(int64_t value) {
        Expression e(Tags::SmallInteger);
        e.SetPayload(value);
        return e;
    }
    // Held in place when it fits in 64 bits.
    static Expression Integer(const BigInteger& value);
    static Expression Real(double value) {
        Expression e(Tags::Real);
        e.SetPayload(value);
        return e;
    }
    static Expression String(std::string_view text);
    static Expression Symbol(std::string_view name);
    static Expression Normal(Expression head, std::vector<Expression> arguments);
    // head[arguments...] with a symbol head.
    static Expression Function(std::string_view head, std::vector<Expression> arguments);

    // The symbol Null.
    Expression();
    Expression(const Expression& other) {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        Retain();
    }
    Expression(Expression&& other) noexcept {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.Clear();
    }
    Expression& operator=(const Expression& other);
    Expression& operator=(Expression&& other) noexcept;
    ~Expression() {
        if (Counted()) {
            Release();
        }
    }

    ExpressionKind Kind() const;
    bool IsAtom() const { return Kind() != ExpressionKind::Normal; }
    // An integer that does not fit in 64 bits: IntegerValue does not hold it, BigIntegerValue does.
    bool IsBigInteger() const { return Tag() == Tags::BigInteger; }
    int64_t IntegerValue() const;
    BigInteger BigIntegerValue() const;
    double RealValue() const;
    // The characters of a string, or the name of a symbol.
    std::string_view Text() const;

    const Expression& Head() const { return Parts().front(); }
    std::size_t ArgumentCount() const;
    const Expression& Argument(std::size_t index) const { return Parts()[index + 1]; }
    // Head first, then the arguments; empty for an atom.
    std::span<const Expression> Parts() const;
    std::span<const Expression> Arguments() const;
    // Whether two expressions share their parts: a copy of the other.
    bool SharesPartsWith(const Expression& other) const;

    bool IsSymbol(std::string_view name) const;
    // A normal expression whose head is the symbol named head.
    bool HasHead(std::string_view head) const;
    bool HasHead(std::string_view head, std::size_t argumentCount) const;

    bool operator==(const Expression& other) const;

  private:
    friend class PartsBuilder;
    // The counted ones last.
    enum class Tags : uint8_t { SmallInteger, Real, ShortText, Symbol, BigInteger, LongText, Normal };
    static constexpr std::size_t shortTextCapacity = 14;
    static constexpr std::size_t tagByte = 15;
    static constexpr std::size_t lengthByte = 14;

    // The integer 0 retagged; what the factories fill in.
    explicit Expression(Tags tag) {
        SetPayload(int64_t{0});
        SetTag(tag);
    }
    Tags Tag() const { return static_cast<Tags>(bytes_[tagByte]); }
    void SetTag(Tags tag) { bytes_[tagByte] = static_cast<unsigned char>(tag); }
    template <typename T>
    T Payload() const {
        T value;
        std::memcpy(&value, bytes_, sizeof value);
        return value;
    }
    template <typename T>
    void SetPayload(T value) {
        std::memcpy(bytes_, &value, sizeof value);
    }
    bool Counted() const { return Tag() >= Tags::BigInteger; }
    void Retain() const {
        if (Counted()) {
            std::size_t* references;
            std::memcpy(&references, bytes_, sizeof references);
            ++*references;
        }
    }
    // Drops a counted block's reference, and the block with the last one.
    void Release();
    // What was moved from holds nothing: the integer 0.
    void Clear() {
        std::memset(bytes_, 0, sizeof bytes_);
        SetTag(Tags::SmallInteger);
    }

    alignas(8) unsigned char bytes_[16];
};

static_assert(sizeof(Expression) == 16);

// A normal expression's parts, head first, after the count of references that share them.
struct NormalBlock {
    std::size_t references;
    std::size_t size;
    Expression* Parts() { return reinterpret_cast<Expression*>(this + 1); }
};
static_assert(sizeof(NormalBlock) % alignof(Expression) == 0);

// The parts of a normal expression as they arrive, head first, in one block
// that grows in place: no count is believed ahead beyond a modest start.
class PartsBuilder {
  public:
    // expectedParts (head included) is a hint.
    explicit PartsBuilder(std::size_t expectedParts = 0);
    PartsBuilder(PartsBuilder&& other) noexcept;
    PartsBuilder& operator=(PartsBuilder&&) = delete;
    PartsBuilder(const PartsBuilder&) = delete;
    ~PartsBuilder();

    void Add(Expression part) {
        if (block_->size == capacity_) {
            Grow();
        }
        new (block_->Parts() + block_->size) Expression(std::move(part));
        ++block_->size;
    }
    std::size_t Size() const { return block_->size; }
    // The normal expression of the parts, which are at least a head; the builder is spent.
    Expression Finish();

  private:
    void Grow();

    NormalBlock* block_ = nullptr;
    std::size_t capacity_ = 0;
};

}  // namespace minikernel
