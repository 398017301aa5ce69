/*
 * Holds the language's values in small objects of one size: a tag tells whether the bytes are the
 * value itself, a pointer to an interned name, or a pointer to a block with a count of references.
 * Copies share a block, and Release frees it with the last reference. PartsBuilder gathers a head
 * and then its arguments in one growing block, and Finish hands that block to an expression
 * without copying the parts one by one.
 */
#include "language/expression.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>
#include <utility>

namespace minikernel {

namespace {

// Every counted block starts, as a NormalBlock does, with its count of references.

struct TextBlock {
    // Must stay the first member: Release lowers the count through a plain size_t pointer before
    // it looks at the tag.
    std::size_t references;
    std::size_t size;
    // The text lies right behind the block in the same allocation, so one free takes both.
    char* Characters() { return reinterpret_cast<char*>(this + 1); }
};

// Made with new and freed with delete, unlike the other blocks, because BigInteger holds a vector
// that must be constructed and destroyed.
struct BigIntegerBlock {
    std::size_t references;
    BigInteger value;
};

// Symbols live as long as the process, as a kernel's do; the table is never freed
// so that no expression outlives it at exit.
const std::string* Intern(std::string_view name) {
    // Elements of an unordered_set stay in place when it rehashes, so pointers handed out keep
    // working, and equal names give the same pointer.
    static auto* const symbols = new std::unordered_set<std::string>();
    return &*symbols->emplace(name).first;
}

// Kept in a static, so that default expressions need no lookup in the table.
const std::string* NullName() {
    static const std::string* const name = Intern("Null");
    return name;
}

}  // namespace

Expression::Expression() {
    SetPayload(NullName());
    SetTag(Tags::Symbol);
}

Expression& Expression::operator=(const Expression& other) {
    if (this != &other) {
        other.Retain();
        if (Counted()) {
            Release();
        }
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    }
    return *this;
}

Expression& Expression::operator=(Expression&& other) noexcept {
    if (this != &other) {
        if (Counted()) {
            Release();
        }
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        // The reference came over with the bytes and the count did not change, so other must not
        // release it too.
        other.Clear();
    }
    return *this;
}

// Needs a tag whose payload is a counted block. The bytes still hold the old pointer afterwards,
// so the caller has to overwrite or abandon them.
void Expression::Release() {
    if (--*Payload<std::size_t*>() != 0) {
        return;
    }
    switch (Tag()) {
        case Tags::BigInteger: delete Payload<BigIntegerBlock*>(); break;
        case Tags::LongText: std::free(Payload<TextBlock*>()); break;
        case Tags::Normal: {
            NormalBlock* block = Payload<NormalBlock*>();
            // The block came from realloc, which knows no destructors, so the parts are destroyed
            // by hand; that releases the blocks they hold.
            for (std::size_t i = 0; i < block->size; ++i) {
                block->Parts()[i].~Expression();
            }
            std::free(block);
            break;
        }
        default: break;
    }
}

// A value that fits in 64 bits takes the small form, so a number has one form only; operator==
// relies on this when it compares tags.
Expression Expression::Integer(const BigInteger& value) {
    if (const auto small = value.ToInt64()) {
        return Integer(*small);
    }
    Expression e(Tags::BigInteger);
    e.SetPayload(new BigIntegerBlock{1, value});
    return e;
}

Expression Expression::String(std::string_view text) {
    // Stays tagged short until the block is filled in, so that a failed allocation does not leave
    // a counted tag without a block.
    Expression e(Tags::ShortText);
    if (text.size() <= shortTextCapacity) {
        std::memcpy(e.bytes_, text.data(), text.size());
        e.bytes_[lengthByte] = static_cast<unsigned char>(text.size());
        return e;
    }
    // The extra byte is for the closing zero, which size does not count.
    auto* block = static_cast<TextBlock*>(std::malloc(sizeof(TextBlock) + text.size() + 1));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    block->references = 1;
    block->size = text.size();
    std::memcpy(block->Characters(), text.data(), text.size());
    block->Characters()[text.size()] = '\0';
    e.SetPayload(block);
    e.SetTag(Tags::LongText);
    return e;
}

Expression Expression::Symbol(std::string_view name) {
    Expression e(Tags::Symbol);
    e.SetPayload(Intern(name));
    return e;
}

Expression Expression::Normal(Expression head, std::vector<Expression> arguments) {
    PartsBuilder parts(arguments.size() + 1);
    parts.Add(std::move(head));
    for (Expression& argument : arguments) {
        parts.Add(std::move(argument));
    }
    return parts.Finish();
}

Expression Expression::Function(std::string_view head, std::vector<Expression> arguments) {
    return Normal(Symbol(head), std::move(arguments));
}

ExpressionKind Expression::Kind() const {
    switch (Tag()) {
        case Tags::SmallInteger:
        case Tags::BigInteger: return ExpressionKind::Integer;
        case Tags::Real: return ExpressionKind::Real;
        case Tags::ShortText:
        case Tags::LongText: return ExpressionKind::String;
        case Tags::Symbol: return ExpressionKind::Symbol;
        case Tags::Normal: return ExpressionKind::Normal;
    }
    return ExpressionKind::Symbol;
}

// Gives 0 for a big integer as well as for other kinds; BigIntegerValue gives integers of both
// sizes.
int64_t Expression::IntegerValue() const {
    return Tag() == Tags::SmallInteger ? Payload<int64_t>() : 0;
}

BigInteger Expression::BigIntegerValue() const {
    return Tag() == Tags::BigInteger ? Payload<BigIntegerBlock*>()->value : BigInteger(IntegerValue());
}

double Expression::RealValue() const {
    return Tag() == Tags::Real ? Payload<double>() : 0;
}

// A short text lies in the expression's own bytes, so its view ends when that expression is moved,
// assigned or destroyed. A long text lasts as long as its block, a symbol's name as long as the
// process.
std::string_view Expression::Text() const {
    switch (Tag()) {
        case Tags::ShortText: return {reinterpret_cast<const char*>(bytes_), bytes_[lengthByte]};
        case Tags::LongText: {
            TextBlock* block = Payload<TextBlock*>();
            return {block->Characters(), block->size};
        }
        case Tags::Symbol: return *Payload<const std::string*>();
        default: return {};
    }
}

// size counts the head too: f[x, y] has size 3 and 2 arguments.
std::size_t Expression::ArgumentCount() const {
    return Tag() == Tags::Normal ? Payload<NormalBlock*>()->size - 1 : 0;
}

std::span<const Expression> Expression::Parts() const {
    if (Tag() != Tags::Normal) {
        return {};
    }
    NormalBlock* block = Payload<NormalBlock*>();
    return {block->Parts(), block->size};
}

std::span<const Expression> Expression::Arguments() const {
    return Tag() == Tags::Normal ? Parts().subspan(1) : std::span<const Expression>();
}

// Compares addresses, not contents; atoms give false even against themselves.
bool Expression::SharesPartsWith(const Expression& other) const {
    return Tag() == Tags::Normal && other.Tag() == Tags::Normal &&
           Payload<NormalBlock*>() == other.Payload<NormalBlock*>();
}

bool Expression::IsSymbol(std::string_view name) const {
    return Tag() == Tags::Symbol && *Payload<const std::string*>() == name;
}

bool Expression::HasHead(std::string_view head) const {
    return Tag() == Tags::Normal && Head().IsSymbol(head);
}

bool Expression::HasHead(std::string_view head, std::size_t argumentCount) const {
    return HasHead(head) && ArgumentCount() == argumentCount;
}

bool Expression::operator==(const Expression& other) const {
    if (Kind() != other.Kind()) {
        return false;
    }
    switch (Kind()) {
        case ExpressionKind::Integer:
            if (Tag() == Tags::SmallInteger || other.Tag() == Tags::SmallInteger) {
                return Tag() == other.Tag() && IntegerValue() == other.IntegerValue();
            }
            return BigIntegerValue() == other.BigIntegerValue();
        case ExpressionKind::Real: return RealValue() == other.RealValue();
        case ExpressionKind::String:
        case ExpressionKind::Symbol: return Text() == other.Text();
        case ExpressionKind::Normal: {
            // Saves the walk through a shared block. It also makes a call that holds a NaN equal
            // to its own copies, though the NaN itself compares unequal.
            if (SharesPartsWith(other)) {
                return true;
            }
            const std::span<const Expression> mine = Parts();
            const std::span<const Expression> theirs = other.Parts();
            return mine.size() == theirs.size() && std::equal(mine.begin(), mine.end(), theirs.begin());
        }
    }
    return false;
}

namespace {

// Far below what a hostile sender may claim, far above a row.
constexpr std::size_t firstCapacityLimit = 4096;

// A null block makes this a plain allocation.
NormalBlock* Reallocated(NormalBlock* block, std::size_t capacity) {
    // Expressions move as bytes, so the block may move with realloc, which
    // takes large blocks along by remapping, without a copy.
    auto* moved = static_cast<NormalBlock*>(std::realloc(block, sizeof(NormalBlock) + capacity * sizeof(Expression)));
    // realloc leaves the old block alone when it fails, so the builder still owns it and frees it
    // in its destructor.
    if (moved == nullptr) {
        throw std::bad_alloc();
    }
    return moved;
}

}  // namespace

// The expected size is a hint, held between 1 and 4096. A million parts start at 4096 and take 8
// doublings to 1048576; a capacity of 0 could not grow by doubling.
PartsBuilder::PartsBuilder(std::size_t expectedParts)
    : capacity_(std::max<std::size_t>(1, std::min(expectedParts, firstCapacityLimit))) {
    block_ = Reallocated(nullptr, capacity_);
    block_->references = 1;
    block_->size = 0;
}

// The null left in other keeps its destructor from freeing the block a second time.
PartsBuilder::PartsBuilder(PartsBuilder&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)), capacity_(other.capacity_) {}

PartsBuilder::~PartsBuilder() {
    if (block_ != nullptr) {
        for (std::size_t i = 0; i < block_->size; ++i) {
            block_->Parts()[i].~Expression();
        }
        std::free(block_);
    }
}

// capacity_ changes after the reallocation has succeeded, so a throw leaves it true to the block.
void PartsBuilder::Grow() {
    block_ = Reallocated(block_, capacity_ * 2);
    capacity_ *= 2;
}

// The head must have been added, since ArgumentCount takes 1 off the size. The count of 1 set in
// the constructor becomes the expression's reference, and the builder is left without a block.
Expression PartsBuilder::Finish() {
    if (capacity_ > block_->size) {
        block_ = Reallocated(block_, block_->size);
    }
    Expression e(Expression::Tags::Normal);
    e.SetPayload(std::exchange(block_, nullptr));
    return e;
}

}  // namespace minikernel
