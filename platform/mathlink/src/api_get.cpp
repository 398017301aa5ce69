// The reading operations.
#include <cstdlib>
#include <cstring>
#include <new>

#include "link.h"
#include "packets.h"

using namespace ml;

namespace {

const char* tag_name(Tag tag) {
    switch (tag) {
        case kTagFunction: return "a function";
        case kTagString: return "a string";
        case kTagSymbol: return "a symbol";
        case kTagInteger: return "an integer";
        case kTagReal: return "a real";
        case kTagEnd: return "the end of the packet";
        case kTagAbandon: return "an abandoned packet";
    }
    return "an unknown token";
}

inline int token_type(Tag tag) {
    switch (tag) {
        case kTagFunction: return MLTKFUNC;
        case kTagString: return MLTKSTR;
        case kTagSymbol: return MLTKSYM;
        case kTagInteger: return MLTKINT;
        case kTagReal: return MLTKREAL;
        default: return MLTKERR;
    }
}

// Why the token at the read position is no item to read: nullptr, the reason set.
const Token* not_an_item(MLINK link, const Token* token) {
    if (!token) return nullptr;
    if (token->tag == kTagAbandon)
        link->take_abandon(*token);
    else
        link->fail(MLEGETENDPACKET, "read past the end of the packet");
    return nullptr;
}

// The next token if it is an atom or function to read; otherwise nullptr, the reason set.
inline const Token* next_item(MLINK link) {
    if (!link) return nullptr;
    const Token* token = link->peek();
    if (token && token->tag != kTagAbandon && token->tag != kTagEnd) return token;
    return not_an_item(link, token);
}

const Token* out_of_sequence(MLINK link, Tag want, const Token* token) {
    link->fail(MLEGSEQ, std::string("expected ") + tag_name(want) + ", but the next item is " + tag_name(token->tag));
    return nullptr;
}

inline const Token* next_of(MLINK link, Tag want) {
    const Token* token = next_item(link);
    if (!token || token->tag == want) return token;
    return out_of_sequence(link, want, token);
}

// A text handed out before the newest one is still owned by the reader.
bool keep_track_of_newest(MLINK link) {
    try {
        link->owned_texts.insert(link->newest_text);
        return true;
    } catch (const std::bad_alloc&) {
        link->fail(MLEMEM, "no memory to keep track of the texts handed out");
        return false;
    }
}

const char* no_memory_for_text(MLINK link, std::size_t size) {
    link->fail(MLEMEM, "no memory for a text of " + std::to_string(size) + " bytes");
    return nullptr;
}

inline const char* own_copy(MLINK link, std::string_view text) {
    char* copy = link->text_buffers.take(text.size() + 1);
    if (!copy) return no_memory_for_text(link, text.size());
    if (link->newest_text && !keep_track_of_newest(link)) {
        ml::TextBuffers::release(copy);
        return nullptr;
    }
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    link->newest_text = copy;
    return copy;
}

inline void disown(MLINK link, const char* text) {
    if (!link || !text) return;
    if (text == link->newest_text) {
        link->newest_text = nullptr;
        link->text_buffers.give_back(text);
    } else if (!link->owned_texts.empty() && link->owned_texts.erase(text)) {
        link->text_buffers.give_back(text);
    }
}

// Heads repeat (List, Missing, ...): keep one copy each, up to a bound.
constexpr std::size_t kKeptHeads = 4096;

// Heads are short: compared in place, without a call.
bool same_head(const std::string& kept, std::string_view head) {
    if (kept.size() != head.size()) return false;
    for (std::size_t i = 0; i < head.size(); ++i)
        if (kept[i] != head[i]) return false;
    return true;
}

const char* head_text(MLINK link, std::string_view head) {
    const std::string*& recent = link->recent_heads[head.size() % std::size(link->recent_heads)];
    if (recent && same_head(*recent, head)) return recent->c_str();
    auto found = link->heads.find(head);
    if (found == link->heads.end()) {
        if (link->heads.size() >= kKeptHeads) return own_copy(link, head);
        found = link->heads.emplace(head).first;
    }
    recent = &*found;
    return found->c_str();
}

// MLGetString and MLGetSymbol: a copy of the text that the caller disowns.
int get_text(MLINK link, Tag tag, const char** text) {
    const Token* token = next_of(link, tag);
    if (!token) return 0;
    const char* copy = own_copy(link, token->text);
    if (!copy) return 0;
    link->consume(*token);
    if (text)
        *text = copy;
    else
        disown(link, copy);
    return 1;
}

// MLGetTokenView's common path: a token not yet whole, the end of a packet, an error.
[[gnu::noinline]] int get_token_view_slow(MLINK link, MLTokenView* view) {
    const Token* token = next_item(link);
    if (!token) return 0;
    view->type = token_type(token->tag);
    view->text = token->text.data();
    view->length = token->text.size();
    view->count = static_cast<int>(token->count);
    view->integer = token->integer;
    view->real = token->real;
    link->consume(*token);
    return 1;
}

}  // namespace

extern "C" {

int MLNextPacket(MLINK link) {
    if (!link || link->error != MLEOK) return ILLEGALPKT;
    link->poll_incoming();
    if (link->in_packet && !link->skip_packet()) return ILLEGALPKT;
    link->selected = false;
    const Token* token;
    while (true) {
        token = link->peek();
        if (!token) return ILLEGALPKT;
        if (token->tag != kTagEnd && token->tag != kTagAbandon) break;
        link->consume(*token);  // the mark of a packet read without MLNextPacket
    }
    link->in_packet = true;
    if (token->tag == kTagFunction) {
        if (int type = packet_type(token->text)) {
            link->consume(*token);
            return type;
        }
    }
    return RETURNPKT;
}

int MLNewPacket(MLINK link) {
    if (!link || link->error != MLEOK) return 0;
    link->selected = false;
    return link->in_packet ? link->skip_packet() : 1;
}

int MLGetNext(MLINK link) {
    if (link && link->selected) {
        const Token* chosen = link->peek();
        if (!chosen) return MLTKERR;
        link->consume(*chosen);
    }
    const Token* token = next_item(link);
    if (!token) return MLTKERR;
    link->selected = true;
    return token_type(token->tag);
}

int MLGetType(MLINK link) {
    const Token* token = next_item(link);
    return token ? token_type(token->tag) : MLTKERR;
}

int MLGetInteger(MLINK link, int* value) {
    const Token* token = next_of(link, kTagInteger);
    if (!token) return 0;
    if (value) *value = token->integer;
    link->consume(*token);
    return 1;
}

int MLGetDouble(MLINK link, double* value) {
    const Token* token = next_item(link);
    if (!token) return 0;
    double real;
    if (token->tag == kTagReal)
        real = token->real;
    else if (token->tag == kTagInteger)
        real = token->integer;  // widening loses nothing
    else
        return next_of(link, kTagReal) != nullptr;
    if (value) *value = real;
    link->consume(*token);
    return 1;
}

int MLGetString(MLINK link, const char** text) {
    return get_text(link, kTagString, text);
}

void MLDisownString(MLINK link, const char* text) {
    disown(link, text);
}

int MLGetSymbol(MLINK link, const char** name) {
    return get_text(link, kTagSymbol, name);
}

void MLDisownSymbol(MLINK link, const char* name) {
    disown(link, name);
}

int MLGetFunction(MLINK link, const char** head, int* count) {
    const Token* token = next_of(link, kTagFunction);
    if (!token) return 0;
    const char* kept = head_text(link, token->text);
    if (!kept) return 0;
    link->consume(*token);
    if (head) *head = kept;
    if (count) *count = static_cast<int>(token->count);
    return 1;
}

// One call per token for a reader that takes every token as it comes (the
// kernel's printers): no type asked first, no copy of the text, nothing to
// disown, no strlen for the reader. A whole atom or function at the read
// position is decoded straight into the view (the layout is decode_token's);
// anything else (a token not yet whole, the end, an error) takes the common path.
// To CSV of 100,000 rows of sasgen --bench data this takes the kernel from 449 M
// to 334 M instructions (callgrind).
//
// The common path is reached by a jump, so this one is a leaf: no registers saved,
// no frame. At least 9 bytes unread hold a whole real or integer, and the length
// fields of a text or function; the tags are tested in the order a table's values
// come most (reals, strings, then heads). With rx_end, 41 instructions a token,
// waits and reads included, became 26 (the kernel to CSV of sasgen --bench 200000).
int MLGetTokenView(MLINK link, MLTokenView* view) {
    using namespace token_layout;
    if (!link) [[unlikely]]
        return 0;
    // rx_end is 0 while the link has an error: then nothing fits, and the common path
    // gives the error.
    const std::size_t rd = link->rd;
    const std::size_t end = link->rx_end;
    if (rd + 9 > end) return get_token_view_slow(link, view);
    const std::uint8_t* at = link->rx.data() + rd;
    std::size_t next;
    const std::uint8_t tag = at[0];
    if (tag == kTagReal) {
        view->type = MLTKREAL;
        std::memcpy(&view->real, at + 1, 8);
        next = rd + 9;
    } else if (tag == kTagString) {
        const std::uint32_t length = load_u32(at + 1);
        next = rd + 5 + length;
        if (length > kMaxTextLength || next > end) return get_token_view_slow(link, view);
        view->type = MLTKSTR;
        view->text = reinterpret_cast<const char*>(at + 5);
        view->length = length;
    } else if (tag == kTagFunction) {
        const std::uint32_t count = load_u32(at + 1);
        const std::uint32_t length = load_u32(at + 5);
        next = rd + 9 + length;
        if (count_too_large(count) || length > kMaxHeadLength || next > end) return get_token_view_slow(link, view);
        view->type = MLTKFUNC;
        view->count = static_cast<int>(count);
        view->text = reinterpret_cast<const char*>(at + 9);
        view->length = length;
    } else if (tag == kTagInteger) {
        view->type = MLTKINT;
        std::memcpy(&view->integer, at + 1, 4);
        next = rd + 5;
    } else if (tag == kTagSymbol) {
        const std::uint32_t length = load_u32(at + 1);
        next = rd + 5 + length;
        if (length > kMaxHeadLength || next > end) return get_token_view_slow(link, view);
        view->type = MLTKSYM;
        view->text = reinterpret_cast<const char*>(at + 5);
        view->length = length;
    } else {
        return get_token_view_slow(link, view);
    }
    link->rd = next;
    link->selected = false;
    return 1;
}

int MLCheckFunction(MLINK link, const char* head, long* count) {
    if (!link || !head) return 0;
    const Token* token = link->peek();
    if (!token) return 0;
    if (token->tag == kTagAbandon) return link->take_abandon(*token);
    if (token->tag != kTagFunction || token->text != head) return 0;
    link->consume(*token);
    if (count) *count = static_cast<long>(token->count);
    return 1;
}

int MLTransferExpression(MLINK destination, MLINK source) {
    if (!source) return 0;
    if (destination && !destination->may_put()) return 0;
    std::vector<std::uint8_t> bytes;
    long long pending = 1;
    while (pending > 0) {
        const Token* token = next_item(source);
        if (!token) return 0;
        pending += (token->tag == kTagFunction ? static_cast<long long>(token->count) : 0) - 1;
        // Copied out first: with one link as both ends, writing may read ahead into the same buffer.
        bytes.assign(source->rx.data() + source->rd, source->rx.data() + source->rd + token->size);
        source->consume(*token);
        if (destination && !destination->put_bytes(bytes.data(), bytes.size())) return 0;
    }
    return 1;
}

int MLReady(MLINK link) {
    if (!link || link->error != MLEOK) return 0;
    if (link->rx.size() > link->rd) return 1;
    if (link->connection != Connection::Connected) return 0;
    link->poll_incoming();
    return link->rx.size() > link->rd;
}

}  // extern "C"
